// Windows-1252 <-> Unicode and UTF-8. The upper half differs from Latin-1
// only in 0x80-0x9F, so one small table serves.
#include "platform/qwin1252.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

namespace {

// 0x80-0x9F; undefined bytes keep their own value, but for the
// lacked-character byte.
const char16_t kHigh[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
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

// The characters that entered as the lacked-character byte, with the line
// (as the program holds it) they came in, newest first. Only a refusal
// reads them, to name the character a name holds; a few hundred lines are
// plenty for the names a run is about to use.
struct LackedLine {
    std::string text;
    std::vector<char32_t> codes;
};
std::mutex gLackedMutex;
std::deque<LackedLine> gLackedLines;
constexpr std::size_t kLackedLinesKept = 256;

void rememberLacked(std::string_view converted, const std::vector<char32_t>& codes) {
    std::lock_guard<std::mutex> lock(gLackedMutex);
    std::size_t next = 0;
    for (std::size_t start = 0; start <= converted.size() && next < codes.size();) {
        std::size_t end = converted.find('\n', start);
        if (end == std::string_view::npos) end = converted.size();
        const std::string_view line = converted.substr(start, end - start);
        const std::size_t marks = static_cast<std::size_t>(std::count(line.begin(), line.end(), qLackedChar));
        if (marks > 0) {
            LackedLine l{std::string(line), {}};
            for (std::size_t k = 0; k < marks && next < codes.size(); ++k) l.codes.push_back(codes[next++]);
            gLackedLines.push_front(std::move(l));
            if (gLackedLines.size() > kLackedLinesKept) gLackedLines.pop_back();
        }
        start = end + 1;
    }
}

// The characters the first lacked-character byte of `part` may have stood
// for: one from each remembered line that holds `part`, newest first, each
// once. Two lines may hold the same 1252 text for different characters
// ("\xD0\xB4.txt" and "\xD0\xBE.txt" are both one lacked byte and ".txt");
// then all are named, as the text cannot tell which it was.
std::vector<char32_t> lackedCodesIn(std::string_view part) {
    std::vector<char32_t> found;
    const std::size_t first = part.find(qLackedChar);
    if (first == std::string_view::npos || part.empty()) return found;
    std::lock_guard<std::mutex> lock(gLackedMutex);
    for (const LackedLine& l : gLackedLines) {
        for (std::size_t at = l.text.find(part); at != std::string::npos; at = l.text.find(part, at + 1)) {
            // A run of lacked characters is matched whole: "\x81.txt" is
            // not the end of "\x81\x81.txt".
            const std::size_t end = at + part.size();
            if ((part.front() == qLackedChar && at > 0 && l.text[at - 1] == qLackedChar) ||
                (part.back() == qLackedChar && end < l.text.size() && l.text[end] == qLackedChar))
                continue;
            const auto before = static_cast<std::size_t>(
                std::count(l.text.begin(), l.text.begin() + static_cast<std::ptrdiff_t>(at + first), qLackedChar));
            if (before < l.codes.size() &&
                std::find(found.begin(), found.end(), l.codes[before]) == found.end())
                found.push_back(l.codes[before]);
        }
    }
    return found;
}

// UTF-8 as 1252, each character 1252 lacks (and each byte of a malformed
// sequence) one `replacement`; the lacked code points are collected when
// `codes` is given.
std::string utf8ToCp1252(std::string_view text, char replacement, int* replaced, std::vector<char32_t>* codes);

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
    for (std::size_t i = 0; i < text.size();) {
        // ASCII is the same bytes: a run of it goes across whole.
        std::size_t run = i;
        while (run < text.size() && static_cast<uint8_t>(text[run]) < 0x80) ++run;
        out.append(text.data() + i, run - i);
        if (run == text.size()) break;
        appendUtf8(out, qCp1252ToUnicode(static_cast<uint8_t>(text[run])));
        i = run + 1;
    }
    return out;
}

std::string qUtf8ToCp1252(std::string_view text, char replacement, int* replaced) {
    return utf8ToCp1252(text, replacement, replaced, nullptr);
}

namespace {

std::string utf8ToCp1252(std::string_view text, char replacement, int* replaced, std::vector<char32_t>* codes) {
    std::string out;
    out.reserve(text.size());
    int bad = 0;
    for (std::size_t i = 0; i < text.size();) {
        // ASCII is the same bytes: a run of it goes across whole.
        std::size_t run = i;
        while (run < text.size() && static_cast<uint8_t>(text[run]) < 0x80) ++run;
        out.append(text.data() + i, run - i);
        if (run == text.size()) break;
        i = run;
        char32_t code;
        std::size_t len = decodeUtf8(text, i, code);
        uint8_t byte;
        if (len == 0) {
            out += replacement;
            if (codes) codes->push_back(qLackedCode);
            ++bad;
            ++i;
            continue;
        }
        if (qUnicodeToCp1252(code, byte)) {
            // U+FFFD, a character already lost, is the lacked-character
            // byte itself.
            out += static_cast<char>(byte);
            if (codes && static_cast<char>(byte) == qLackedChar) codes->push_back(code);
        } else {
            out += replacement;
            if (codes) codes->push_back(code);
            ++bad;
        }
        i += len;
    }
    if (replaced) *replaced = bad;
    return out;
}

}  // namespace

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
    if (replacement != qLackedChar) {
        converted = qUtf8ToCp1252(rest, replacement);
        return true;
    }
    std::vector<char32_t> codes;
    converted = utf8ToCp1252(rest, replacement, nullptr, &codes);
    if (!codes.empty()) rememberLacked(converted, codes);
    return true;
}

std::string qEnteredTextToCp1252(std::string_view utf8) {
    std::string converted;
    return qTextFileToCp1252(utf8, converted) ? converted : std::string(utf8);
}

bool qHoldsLackedChar(std::string_view text) { return text.find(qLackedChar) != std::string_view::npos; }

std::string qDisplayTextToUtf8(std::string_view text) {
    return qIsValidUtf8(text) ? std::string(text) : qCp1252ToUtf8(text);
}

bool qNameToSystem(std::string_view name, std::string& system) {
    if (name.find('\0') != std::string_view::npos || qHoldsLackedChar(name)) return false;
    system = qCp1252ToUtf8(name);
    return true;
}

const char* qNameRefusal(std::string_view name, const char* what) {
    std::string text;
    if (qHoldsLackedChar(name)) {
        // The whole name as it entered, else the part between separators
        // that holds the character (a folder joined to an entered name).
        std::vector<char32_t> codes = lackedCodesIn(name);
        if (codes.empty()) {
            const std::size_t at = name.find(qLackedChar);
            const std::size_t from = name.find_last_of("/ \"'", at);
            const std::size_t to = name.find_first_of("/ \"'", at);
            const std::size_t start = from == std::string_view::npos ? 0 : from + 1;
            codes = lackedCodesIn(name.substr(start, to == std::string_view::npos ? std::string_view::npos : to - start));
        }
        constexpr std::size_t kNamed = 3;
        if (codes.size() > kNamed) codes.clear();  // too many to say which
        std::string named;
        for (std::size_t k = 0; k < codes.size(); ++k) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(codes[k]));
            if (k > 0) named += " or ";
            named += hex;
        }
        text = std::string(what) + " holds " + (named.empty() ? std::string("a character") : named + ", which") +
               " Windows-1252 lacks";
    } else if (name.find('\0') != std::string_view::npos) {
        text = std::string(what) + " holds a byte 0";
    } else {
        return nullptr;
    }
    // The texts are few (one a character and noun); each stays where the
    // error report finds it until the process ends.
    static std::mutex mutex;
    static std::set<std::string> texts;
    std::lock_guard<std::mutex> lock(mutex);
    return texts.insert(std::move(text)).first->c_str();
}

bool qNameFromSystem(std::string_view system, std::string& name) {
    std::string out;
    out.reserve(system.size());
    for (std::size_t i = 0; i < system.size();) {
        char32_t code;
        const std::size_t len = decodeUtf8(system, i, code);
        uint8_t byte;
        if (len == 0 || !qUnicodeToCp1252(code, byte) || static_cast<char>(byte) == qLackedChar) return false;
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
