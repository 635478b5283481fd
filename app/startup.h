#pragma once

#include <GL/glew.h>

#include <string>

// The program's spine: start-up in a fixed order, the frame loop, shutdown. Returns the exit
// status (0 normal end, 1 start-up failure, -1 font failure).
int runPellix(int argc, char** argv);

// Window-system errors: one "GLFW error <code>: <description>" line. The failing call's caller
// deals with the failure itself.
void windowErrorCallback(int code, const char* description);

// OpenGL debug output, synchronous on the main thread. Two chatty driver ids are dropped.
void GLAPIENTRY onDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                               const GLchar* message, const void* userParam);

// "OpenGL Error: <message> [Source = .., Type = .., Severity = .., ID = ..]"
std::string formatDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, const char* message);
