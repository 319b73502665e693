/*
 * Turns UTF-8 bytes into code points and back, as header-only functions. Codepoints runs
 * NextCodepoint over a whole string; AppendUtf8 goes the other way, one code point at a time.
 */
#pragma once

#include <string>
#include <string_view>

namespace Engine {

// Decodes the UTF-8 sequence at i and moves past it; a broken one gives
// U+FFFD and moves on by a byte.
inline char32_t NextCodepoint(std::string_view s, size_t& i) {
    // Bytes go through unsigned char, since a plain char may be signed and would spoil the shifts.
    // The caller keeps i below s.size() on entry.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i++);
    const int extra = b < 0x80         ? 0
                      : (b >> 5) == 6  ? 1
                      : (b >> 4) == 14 ? 2
                      : (b >> 3) == 30 ? 3
                                       : -1;
    if (extra < 0) {
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload: C3 A9 gives 3, then 3 << 6 | 0x29 = U+00E9.
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence stays unread, so the next call starts with it.
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        c = (c << 6) | (byte(i++) & 0x3F);
    }
    return c;
}

inline void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

inline std::u32string Codepoints(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        out += NextCodepoint(s, i);
    }
    return out;
}

}  // namespace Engine
