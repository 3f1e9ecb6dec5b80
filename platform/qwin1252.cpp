// Windows-1252 <-> Unicode and UTF-8. The upper half differs from Latin-1
// only in 0x80-0x9F, so one small table serves.
#include "platform/qwin1252.h"

#include <cstring>

namespace {

// 0x80-0x9F; undefined bytes keep their own value.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void appendUtf8(std::string& out, char32_t c) {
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

// Decodes one UTF-8 sequence at text[i]; answers its length, 0 when it is
// malformed.
std::size_t decodeUtf8(std::string_view text, std::size_t i, char32_t& code) {
    const auto b = [&](std::size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = b(i);
    std::size_t len;
    char32_t min;
    if (lead < 0x80) { code = lead; return 1; }
    if (lead >= 0xC2 && lead <= 0xDF) { len = 2; code = lead & 0x1F; min = 0x80; }
    else if (lead >= 0xE0 && lead <= 0xEF) { len = 3; code = lead & 0x0F; min = 0x800; }
    else if (lead >= 0xF0 && lead <= 0xF4) { len = 4; code = lead & 0x07; min = 0x10000; }
    else return 0;
    if (i + len > text.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (b(i + k) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

char32_t qCp1252ToUnicode(uint8_t byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

bool qUnicodeToCp1252(char32_t code, uint8_t& byte) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
        byte = static_cast<uint8_t>(code);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == code) {
            byte = static_cast<uint8_t>(0x80 + i);
            return true;
        }
    }
    return false;
}

std::string qCp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char c : text) appendUtf8(out, qCp1252ToUnicode(static_cast<uint8_t>(c)));
    return out;
}

std::string qUtf8ToCp1252(std::string_view text, char replacement, int* replaced) {
    std::string out;
    out.reserve(text.size());
    int bad = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t code;
        std::size_t len = decodeUtf8(text, i, code);
        uint8_t byte;
        if (len == 0) {
            out += replacement;
            ++bad;
            ++i;
            continue;
        }
        if (qUnicodeToCp1252(code, byte)) {
            out += static_cast<char>(byte);
        } else {
            out += replacement;
            ++bad;
        }
        i += len;
    }
    if (replaced) *replaced = bad;
    return out;
}

bool qIsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t code;
        std::size_t len = decodeUtf8(text, i, code);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

bool qIsCp1252Character(uint8_t byte) {
    if (byte < 0x20 || byte == 0x7F) return false;
    return !(byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D);
}

bool qTextFileToCp1252(std::string_view text, std::string& converted, char replacement) {
    // Most module texts are ASCII throughout: a look at eight bytes a step
    // for a high bit settles them without a decode.
    std::size_t i = 0;
    constexpr std::uint64_t highs = ~std::uint64_t{0} / 255 * 128;
    for (std::uint64_t w; i + 8 <= text.size(); i += 8) {
        std::memcpy(&w, text.data() + i, 8);
        if (w & highs) break;
    }
    while (i < text.size() && static_cast<uint8_t>(text[i]) < 0x80) ++i;
    if (i == text.size() || !qIsValidUtf8(text.substr(i))) return false;
    std::string_view rest = text;
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    converted = qUtf8ToCp1252(rest, replacement);
    return true;
}

std::string qDisplayTextToUtf8(std::string_view text) {
    return qIsValidUtf8(text) ? std::string(text) : qCp1252ToUtf8(text);
}

bool qNameToSystem(std::string_view name, std::string& system) {
    if (name.find('\0') != std::string_view::npos) return false;
    system = qCp1252ToUtf8(name);
    return true;
}

bool qNameFromSystem(std::string_view system, std::string& name) {
    std::string out;
    out.reserve(system.size());
    for (std::size_t i = 0; i < system.size();) {
        char32_t code;
        const std::size_t len = decodeUtf8(system, i, code);
        uint8_t byte;
        if (len == 0 || !qUnicodeToCp1252(code, byte)) return false;
        out += static_cast<char>(byte);
        i += len;
    }
    name.swap(out);
    return true;
}

std::string qEscapedForMessage(std::string_view bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t code;
        const std::size_t len = decodeUtf8(bytes, i, code);
        if (len > 0 && code >= 0x20 && code != 0x7F && !(code >= 0x80 && code < 0xA0)) {
            out.append(bytes.substr(i, len));
            i += len;
            continue;
        }
        // A control character (C0, DEL, C1) or a byte of no character.
        const std::size_t n = len > 0 ? len : 1;
        for (std::size_t k = 0; k < n; ++k) {
            const auto b = static_cast<uint8_t>(bytes[i + k]);
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        }
        i += n;
    }
    return out;
}
