#include "world/printable_text.h"

#include <cstdio>

std::string printableText(std::string_view text, std::size_t shownBytes) {
    std::size_t kept = text.size();
    if (kept > shownBytes) {
        kept = shownBytes;
        // Back to the start of a UTF-8 character, so the cut leaves no broken one behind.
        while (kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80) {
            --kept;
        }
    }
    std::string shown;
    shown.reserve(kept + 24);
    for (const char c : text.substr(0, kept)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    if (kept < text.size()) {
        shown += "\xE2\x80\xA6(" + std::to_string(text.size() - kept) + " bytes more)";
    }
    return shown;
}
