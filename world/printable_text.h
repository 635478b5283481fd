#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text taken from a file (a value, a word of a script, an importer's reason), made fit for one line
// of the game's output: control bytes (a line break, an escape sequence that would recolour or clear
// the terminal) are shown as \xNN, and what is shown stops at `shownBytes` (escapes counted as
// shown) with a note of how many of the text's bytes were left out: "…(1234 bytes more)". UTF-8
// passes as it is and is never cut inside a character.
std::string printableText(std::string_view text, std::size_t shownBytes = 300);
