#include "framework/font_error.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <iterator>

namespace {

struct ErrorText {
    int code;
    const char* text;
};

// FreeType's error list, expanded into a table the documented way: its header is made to emit
// one entry per error.
// clang-format off
#undef FTERRORS_H_
#define FT_ERRORDEF(name, value, text) {value, text},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
const ErrorText errorTexts[] =
#include FT_ERRORS_H
// clang-format on

} // namespace

std::string freeTypeErrorText(int error) {
    for (auto entry = std::begin(errorTexts); entry != std::end(errorTexts) && entry->text; ++entry) {
        if (entry->code == error) {
            return entry->text;
        }
    }
    return "FreeType error " + std::to_string(error);
}

std::string fontFailureReason(const std::string& path, int error) {
    return path + ": " + freeTypeErrorText(error);
}
