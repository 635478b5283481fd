#pragma once

#include <string>

// Stops the program on an asset or shader error the player must fix: the message as one line
// on standard output, a wait for one character (so a console window stays open), exit status 1.
[[noreturn]] void fatalStop(const std::string& message);
