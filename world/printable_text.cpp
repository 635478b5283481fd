/*
 * Walks the text once, turning each control byte into a four-character escape and copying other
 * characters whole, until the next piece would pass the limit. The note about the rest is added on
 * top of that limit.
 */
#include "world/printable_text.h"

#include <cstdio>

std::string printableText(std::string_view text, std::size_t shownBytes) {
    std::string shown;
    std::size_t kept = 0;
    for (; kept < text.size(); ++kept) {
        const auto byte = static_cast<unsigned char>(text[kept]);
        const bool control = byte < 0x20 || byte == 0x7F;
        // Whole characters only: a UTF-8 sequence fits entirely or is left out.
        std::size_t length = 1;
        if (!control && byte >= 0xC0) {
            while (kept + length < text.size() &&
                   (static_cast<unsigned char>(text[kept + length]) & 0xC0) == 0x80) {
                ++length;
            }
        }
        // With a limit of 5, "ab", a line break and "cd" stop at the break, since 2 + 4 > 5; "ab"
        // is shown and 3 bytes are reported left out.
        if (shown.size() + (control ? 4 : length) > shownBytes) {
            break;
        }
        if (control) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        } else {
            shown.append(text.substr(kept, length));
            // The loop's own increment accounts for the character's first byte.
            kept += length - 1;
        }
    }
    if (kept < text.size()) {
        shown += "\xE2\x80\xA6(" + std::to_string(text.size() - kept) + " bytes more)";
    }
    return shown;
}
