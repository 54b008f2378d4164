/*
 * Decodes UTF-8 into code points in one pass; a malformed byte becomes U+FFFD and decoding resumes
 * at the very next byte, so the result never holds more code points than the text has bytes.
 */
#include "platform/raster/canvas_font.h"

namespace kibbo::raster {

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const uint8_t lead = uint8_t(text[i]);
        int extra = 0;
        char32_t code = 0, least = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07, least = 0x10000;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool good = i + size_t(extra) < text.size();
        for (int k = 1; good && k <= extra; ++k) {
            const uint8_t next = uint8_t(text[i + k]);
            if ((next & 0xC0) != 0x80)
                good = false;
            else
                code = (code << 6) | (next & 0x3F);
        }
        // The least value refuses overlong forms: C0 80 would decode to 0, below 0x80. Only the
        // lead byte is skipped, so a cut-off E3 81 at the end gives two U+FFFD, and a good
        // character after a bad lead is still read.
        if (!good || code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(code);
        i += size_t(extra) + 1;
    }
    return out;
}

}  // namespace kibbo::raster
