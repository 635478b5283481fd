#pragma once

#include <string>

// FreeType's own description of one of its error codes ("cannot open resource", "unknown file
// format"), for lines that say why a font did not load. An unknown code gives its number.
std::string freeTypeErrorText(int error);

// "<path>: <FreeType's reason>", the tail of the line for a font that did not load.
std::string fontFailureReason(const std::string& path, int error);
