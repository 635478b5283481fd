#pragma once

#include <GL/glew.h>

#include <string>

struct App;

// The program's spine: start-up in a fixed order, the frame loop, the end of the run. Returns the
// exit status (0 normal end, 1 start-up failure, -1 font failure). A start-up failure leaves its
// line in `failure`, to be written once the game has gone (reportStartupFailure).
int runPellix(App& app, int argc, char** argv, std::string& failure);

// Writes a start-up failure's line, if there is one, after the window system has gone, then keeps
// the console open until the player presses Enter (a closed standard input returns at once).
// Returns `status`.
int reportStartupFailure(const std::string& failure, int status);

// Window-system errors: one "GLFW error <code>: <description>" line. The failing call's caller
// deals with the failure itself.
void windowErrorCallback(int code, const char* description);

// OpenGL debug output, synchronous on the main thread. Two chatty driver ids are dropped.
void GLAPIENTRY onDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                               const GLchar* message, const void* userParam);

// "OpenGL Error: <message> [Source = .., Type = .., Severity = .., ID = ..]"
std::string formatDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, const char* message);
