// The spelling engine over Hunspell. Personal and session dictionaries are
// our own maps, asked before Hunspell (its own add and remove are not used:
// removing would forbid a word of the main lexicon). A check that Hunspell
// refuses is explained by trying the word capitalised, in lower case, and
// by comparing it with Hunspell's suggestions.
#include "shell/qspellengine.h"

#include <hunspell/hunspell.h>
#include <iconv.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/qwin1252.h"
#include "shell/qpersonaldict.h"

namespace {

// The one folder set (tests), or empty: the usual folders.
std::string& lexiconFolder() {
    // Made on the first call, so the setting can be used during the start-up of other static
    // objects too.
    static std::string folder;
    return folder;
}

// An empty name stays empty rather than turning into "/", the root folder; the folder search
// relies on this to drop empty names.
std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The cursor is the word itself, not an iterator, so a walk can go on after the entry it stands on
// was deleted.
struct qWrsDict {
    std::string path;  // empty: in memory only
    qDictEntries entries;
    std::string cursor;  // the entry WRSfirst / WRSnext delivered last
};

// One speller session: at most one lexicon and any number of dictionaries. Both draw their ids
// from nextId, which starts at 1, so 0 can mean "none". The struct owns the Hunspell handle and
// must not be copied, or the handle would be destroyed twice.
struct qWrsInstance {
    Hunhandle* lexicon = nullptr;
    int16_t lexiconId = 0;
    bool utf8 = true;
    std::string encoding;
    std::map<int16_t, qWrsDict> dicts;
    int16_t nextId = 1;
    // The suggestions of the last word asked, for the dialog's list right
    // after the check that questioned it.
    std::string suggestedWord;
    // Valid for suggestedWord and the present lexicon only, which is why WRSclose empties both.
    std::vector<std::string> suggestions;

    ~qWrsInstance() {
        if (lexicon) Hunspell_destroy(lexicon);
    }
};

// The map owns the instances; erasing a handle runs the destructor and frees its lexicon.
std::map<int32_t, std::unique_ptr<qWrsInstance>>& instances() {
    static std::map<int32_t, std::unique_ptr<qWrsInstance>> all;
    return all;
}

// Null for a handle that was never given out or is already terminated; the callers turn that into
// a failure or do nothing.
qWrsInstance* instanceOf(int32_t handle) {
    auto it = instances().find(handle);
    return it == instances().end() ? nullptr : it->second.get();
}

// 1252 to and from another encoding through iconv; false when a character
// has no form there.
bool convertText(const std::string& text, const char* to, const char* from, std::string& out) {
    // A descriptor is opened and closed for each text, so no conversion state carries over from
    // one word to the next.
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return false;
    // Four bytes a character and four spare: the 4 bytes of "café" in 1252 get a buffer of 20. The
    // unused end is cut off after the conversion.
    out.assign(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    const std::size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (r == std::size_t(-1) || inLeft != 0) return false;
    out.resize(out.size() - outLeft);
    return true;
}

// Fails only for a lexicon in another encoding that lacks one of the word's characters.
bool toLexicon(const qWrsInstance& e, const std::string& word, std::string& out) {
    if (e.utf8) {
        out = qCp1252ToUtf8(word);
        return true;
    }
    return convertText(word, e.encoding.c_str(), "CP1252", out);
}

bool fromLexicon(const qWrsInstance& e, const std::string& text, std::string& out) {
    if (e.utf8) {
        // A '?' put in for a character unknown to 1252 is counted, so such a text is refused
        // instead of being offered with a question mark in it.
        int replaced = 0;
        out = qUtf8ToCp1252(text, '?', &replaced);
        return replaced == 0;
    }
    return convertText(text, "CP1252", e.encoding.c_str(), out);
}

// Needs an open lexicon, which the callers test first. A word that cannot be written in the
// lexicon's encoding counts as not accepted.
bool lexiconAccepts(const qWrsInstance& e, const std::string& word) {
    std::string w;
    return !word.empty() && toLexicon(e, word, w) && Hunspell_spell(e.lexicon, w.c_str()) != 0;
}

// Answers from the stored list when the same word is asked twice running, as when WRScheck
// questions a word and WRScorrect then lists its suggestions. The reference points into the
// instance, and a call for another word overwrites what it shows.
const std::vector<std::string>& suggestionsOf(qWrsInstance& e, const std::string& word) {
    if (e.suggestedWord == word && !word.empty()) return e.suggestions;
    e.suggestedWord = word;
    e.suggestions.clear();
    std::string w;
    // The empty list is kept for this word as well, so asking again does not repeat the failed
    // conversion.
    if (!toLexicon(e, word, w)) return e.suggestions;
    char** list = nullptr;
    const int n = Hunspell_suggest(e.lexicon, &list, w.c_str());
    for (int i = 0; i < n; ++i) {
        std::string s;
        // A suggestion the document's bytes cannot hold is no help.
        if (fromLexicon(e, list[i], s) && !s.empty()) e.suggestions.push_back(s);
    }
    // Hunspell allocated the strings and the array, so its own function must release them.
    if (list) Hunspell_free_list(e.lexicon, &list, n);
    return e.suggestions;
}

// Case of the 1252 letters.
bool isUpper1252(uint8_t c) {
    // 0xD7 is the multiplication sign in the middle of the capitals. The four codes named singly
    // are the capitals 1252 places below 0xA0.
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || c == 0x8A || c == 0x8C ||
           c == 0x8E || c == 0x9F;
}
bool isLower1252(uint8_t c) {
    // 0xF7 is the division sign. 0xDF, the sharp s, counts as lower case although upper1252 has no
    // capital for it and returns it unchanged.
    return (c >= 'a' && c <= 'z') || (c >= 0xDF && c != 0xF7) || c == 0x9A || c == 0x9C ||
           c == 0x9E;
}
// Three distances apply: 32 for A to Z and the accented block (0xE9 to 0xC9), 16 for the letters
// below 0xA0 (0x9A to 0x8A), and 0xFF, whose capital stands alone at 0x9F.
uint8_t upper1252(uint8_t c) {
    if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return uint8_t(c - 32);
    if (c == 0x9A || c == 0x9C || c == 0x9E) return uint8_t(c - 16);
    if (c == 0xFF) return 0x9F;
    return c;
}
// The exact reverse of upper1252 for each letter that has both forms.
uint8_t lower1252(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return uint8_t(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return uint8_t(c + 32);
    if (c == 0x8A || c == 0x8C || c == 0x8E) return uint8_t(c + 16);
    if (c == 0x9F) return 0xFF;
    return c;
}

// The letter without its accent (1252).
char unaccented(uint8_t c) {
    static const char* const upper = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPs";  // 0xC0-0xDF
    static const char* const lower = "aaaaaaaceeeeiiiidnooooo/ouuuuypy";  // 0xE0-0xFF
    // The code less 0xC0 or 0xE0 is the place in the string: 0xE9 gives place 9, an 'e'. The codes
    // left out of the two ranges have no single plain letter or are signs, and come back
    // unchanged.
    if (c >= 0xC0 && c <= 0xDD && c != 0xC6 && c != 0xD7) return upper[c - 0xC0];
    if (c >= 0xE0 && c != 0xE6 && c != 0xF7 && c != 0xFE) return lower[c - 0xE0];
    switch (c) {
        case 0x8A: return 'S';
        case 0x9A: return 's';
        case 0x8E: return 'Z';
        case 0x9E: return 'z';
        case 0x9F: return 'Y';
        default: return char(c);
    }
}

// One byte replaces one byte, so the length and the case stay as they were.
std::string withoutAccents(const std::string& w) {
    std::string out = w;
    for (char& c : out) c = unaccented(uint8_t(c));
    return out;
}

// The entry of a personal or session dictionary, asked before the lexicon.
const std::string* entryOf(const qWrsInstance& e, const std::string& word) {
    // Dictionaries are asked in the order of their ids, so the one opened first wins when two hold
    // the word. The match is exact, case included. Null means no entry; an entry with an empty
    // correction is still a find. The pointer lasts only until that entry or its dictionary is
    // removed.
    for (const auto& [id, d] : e.dicts) {
        auto it = d.entries.find(word);
        if (it != d.entries.end()) return &it->second;
    }
    return nullptr;
}

// A dictionary without a path has nothing to write and counts as saved; otherwise the whole file
// is written anew at each change.
bool persist(const qWrsDict& d) { return d.path.empty() || writePersonalDict(d.path, d.entries); }

// A text too long is cut and still answers WRS_OK: "hello" into 4 bytes arrives as "hel" and the
// closing zero.
uint32_t deliver(const std::string& text, char* buffer, int size) {
    if (!buffer || size <= 0) return WRS_FAILED;
    const std::size_t n = std::min(text.size(), std::size_t(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return WRS_OK;
}

}  // namespace

void setSpellLexiconFolder(const std::string& folder) { lexiconFolder() = folder; }
const std::string& spellLexiconFolder() { return lexiconFolder(); }

std::vector<std::string> spellLexiconFolders() {
    // A folder that was set replaces the whole search, DICPATH included.
    if (!lexiconFolder().empty()) return {withSlash(lexiconFolder())};
    // The folders named in DICPATH come first, as Hunspell's own tools take
    // them; then where the distributions install their dictionaries.
    std::vector<std::string> out;
    // The slash is added before the comparison, so "/a" and "/a/" count as one folder and the
    // first mention keeps its place.
    auto add = [&](const std::string& folder) {
        const std::string f = withSlash(folder);
        if (!f.empty() && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    };
    if (const char* env = std::getenv("DICPATH")) {
        const std::string list = env;
        std::size_t from = 0;
        // The last name has no colon after it, so a failed find is taken as the end of the list.
        // "a:b" gives "a", then "b", and then from is 4, past the size of 3, which ends the loop.
        while (from <= list.size()) {
            const std::size_t to = std::min(list.find(':', from), list.size());
            add(list.substr(from, to - from));
            from = to + 1;
        }
    }
    add("/usr/share/hunspell/");
    add("/usr/share/myspell/dicts/");
    add("/usr/share/myspell/");
    return out;
}

std::string spellLexiconFolderHolding(const std::string& language) {
    for (const std::string& f : spellLexiconFolders()) {
        // With an error code the file tests do not throw, so a folder that is absent or unreadable
        // is simply passed over. Both files must lie in the same folder.
        std::error_code ec;
        if (std::filesystem::is_regular_file(f + language + ".aff", ec) &&
            std::filesystem::is_regular_file(f + language + ".dic", ec))
            return f;
    }
    return {};
}

// Handles count up from 1 and are not used again after WRSterminate. A new instance has no
// lexicon, so WRScheck fails on it until WRSopen has loaded one.
uint32_t WRSinit(int, int32_t& handle) {
    static int32_t next = 1;
    handle = next++;
    instances()[handle] = std::make_unique<qWrsInstance>();
    return WRS_OK;
}

uint32_t WRSopen(int32_t handle, const std::string& path, int mode, int16_t& id) {
    // Set first, so each failing return below leaves the caller with the id that stands for
    // nothing.
    id = 0;
    qWrsInstance* e = instanceOf(handle);
    if (!e) return WRS_FAILED;
    if (mode == kWrsLexiconMode) {
        // "171.lex" names the American English lexicon, the only one there is.
        if (e->lexicon || std::filesystem::path(path).filename() != "171.lex") return WRS_FAILED;
        const std::string folder = spellLexiconFolderHolding("en_US");
        if (folder.empty()) return WRS_FAILED;
        const std::string aff = folder + "en_US.aff", dic = folder + "en_US.dic";
        e->lexicon = Hunspell_create(aff.c_str(), dic.c_str());
        if (!e->lexicon) return WRS_FAILED;
        const char* enc = Hunspell_get_dic_encoding(e->lexicon);
        e->encoding = enc ? enc : "ISO8859-1";
        e->utf8 = e->encoding == "UTF-8" || e->encoding == "utf-8";
        if (!e->utf8) {
            // The conversion is tried once here. Without this, an unknown encoding would only show
            // later, as every word being questioned. The lexicon is released and set to null so
            // that a later open can try again.
            iconv_t cd = iconv_open(e->encoding.c_str(), "CP1252");
            if (cd == iconv_t(-1)) {
                Hunspell_destroy(e->lexicon);
                e->lexicon = nullptr;
                return WRS_FAILED;
            }
            iconv_close(cd);
        }
        e->lexiconId = e->nextId++;
        id = e->lexiconId;
        return WRS_OK;
    }
    qWrsDict d;
    d.path = path;
    // Only a file read without damage is registered. After WRS_RECOVER nothing is open: the caller
    // can run WRSrecover on the path and then open it again.
    switch (readPersonalDict(path, d.entries)) {
        case qDictRead::missing: return WRS_FAILED;
        case qDictRead::damaged: return WRS_RECOVER;
        case qDictRead::ok: break;
    }
    id = e->nextId++;
    e->dicts[id] = std::move(d);
    return WRS_OK;
}

// Writes a file with just the header line, replacing what stood at the path, and registers the
// dictionary only if that worked. An empty path makes one that lives in memory only.
uint32_t WRScreate(int32_t handle, const std::string& path, int16_t& id) {
    id = 0;
    qWrsInstance* e = instanceOf(handle);
    if (!e) return WRS_FAILED;
    qWrsDict d;
    d.path = path;
    if (!persist(d)) return WRS_FAILED;
    id = e->nextId++;
    e->dicts[id] = std::move(d);
    return WRS_OK;
}

// Rewrites the file from the lines that could still be read. It registers no dictionary, so a
// WRSopen must follow.
uint32_t WRSrecover(int32_t handle, const std::string& path) {
    if (!instanceOf(handle)) return WRS_FAILED;
    qDictEntries entries;
    if (readPersonalDict(path, entries) == qDictRead::missing) return WRS_FAILED;
    return writePersonalDict(path, entries) ? WRS_OK : WRS_FAILED;
}

uint32_t WRScheck(int32_t handle, const char* word) {
    qWrsInstance* e = instanceOf(handle);
    if (!e || !e->lexicon || !word) return WRS_FAILED;
    const std::string w = word;
    if (w.empty()) return WRS_FAILED;
    // A user's entry outranks the lexicon: with a correction the word is to be replaced even if
    // Hunspell would accept it.
    if (const std::string* correction = entryOf(*e, w)) return correction->empty() ? WRS_OK : WRS_REPLACE;
    if (lexiconAccepts(*e, w)) return WRS_OK;
    // The stop may only end a sentence, so "house." passes as "house". A lone "." is left out,
    // since nothing would remain of it.
    const bool fullStop = w.size() > 1 && w.back() == '.';
    if (fullStop && lexiconAccepts(*e, w.substr(0, w.size() - 1))) return WRS_OK;

    std::string capitalised = w;
    capitalised[0] = char(upper1252(uint8_t(w[0])));
    // "london" is reported this way when the lexicon has only "London". The comparison skips a
    // second lookup for a word that already starts with a capital.
    if (capitalised != w && lexiconAccepts(*e, capitalised)) return WRS_CAPITALIZATION;
    bool upperAfterFirst = false, lower = false;
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (i > 0 && isUpper1252(uint8_t(w[i]))) upperAfterFirst = true;
        if (isLower1252(uint8_t(w[i]))) lower = true;
    }
    // "hOuse" has a capital after its first letter and a small letter, so "house" and "House" are
    // tried. "HOUSE" has no small letter and "House" no later capital, so neither comes in here.
    if (upperAfterFirst && lower) {
        std::string l = w;
        for (char& c : l) c = char(lower1252(uint8_t(c)));
        std::string cap = l;
        cap[0] = char(upper1252(uint8_t(cap[0])));
        if (lexiconAccepts(*e, l) || lexiconAccepts(*e, cap)) return WRS_MIXED_CASE;
    }
    // Asked for only now, after the plain lookups have failed, and kept for the WRScorrect call
    // that may follow.
    const std::vector<std::string>& s = suggestionsOf(*e, w);
    if (fullStop)
        for (const std::string& x : s)
            if (x.back() == '.') return WRS_ABBREVIATION;
    // Both sides lose their accents: "cafe" and the suggestion "café" meet as "cafe". Case still
    // counts, and a suggestion equal to the word itself explains nothing.
    const std::string plain = withoutAccents(w);
    for (const std::string& x : s)
        if (x != w && withoutAccents(x) == plain) return WRS_ACCENT;
    return WRS_NOT_FOUND;
}

// Looks the word up as WRScheck does, so it gives the correction behind a WRS_REPLACE answer. An
// entry that merely accepts the word answers WRS_NOT_FOUND.
uint32_t WRSgetreplacement(int32_t handle, const char* word, char* buffer, int size) {
    qWrsInstance* e = instanceOf(handle);
    if (!e || !word) return WRS_FAILED;
    const std::string* correction = entryOf(*e, word);
    if (!correction || correction->empty()) return WRS_NOT_FOUND;
    return deliver(*correction, buffer, size);
}

uint32_t WRScorrect(int32_t handle, const char* word, int count, char* buffer, int size) {
    qWrsInstance* e = instanceOf(handle);
    if (!e || !e->lexicon || !word || !buffer || size < 2) return WRS_FAILED;
    const std::vector<std::string>& s = suggestionsOf(*e, word);
    int at = 0, given = 0;
    for (const std::string& x : s) {
        // The 2 stands for the string's own zero and the one that ends the list. With 10 bytes,
        // "house" needs 7 and fits; a second word of five letters would need 6 + 5 + 2 = 13, and
        // the filling stops there, so the best suggestions are kept in order.
        if (given >= count || at + int(x.size()) + 2 > size) break;
        std::memcpy(buffer + at, x.data(), x.size());
        at += int(x.size());
        buffer[at++] = 0;
        ++given;
    }
    buffer[at] = 0;
    return WRS_OK;
}

uint32_t WRSadd(int32_t handle, int16_t id, const char* word, const char* replacement) {
    qWrsInstance* e = instanceOf(handle);
    if (!e || !word || !*word) return WRS_FAILED;
    auto it = e->dicts.find(id);
    if (it == e->dicts.end()) return WRS_FAILED;
    qWrsDict& d = it->second;
    const std::string w = word, r = replacement ? replacement : "";
    // The same limits as the file reader's: a longer word, or a control character such as the tab
    // that separates the two fields, would make the saved file count as damaged at the next open.
    if (w.size() > 51 || r.size() > 51 || std::any_of(w.begin(), w.end(), [](char c) { return uint8_t(c) < 32; }) ||
        std::any_of(r.begin(), r.end(), [](char c) { return uint8_t(c) < 32; }))
        return WRS_FAILED;
    auto had = d.entries.find(w);
    // A full dictionary refuses new words only; the correction of a word it already holds can
    // still be changed.
    if (had == d.entries.end() && int(d.entries.size()) >= kWrsMaxEntries) return WRS_FULL;
    const bool existed = had != d.entries.end();
    const std::string old = existed ? had->second : std::string();
    d.entries[w] = r;
    // Memory and file must agree, so a failed write puts the old correction back or takes the new
    // word out again.
    if (!persist(d)) {
        if (existed) d.entries[w] = old;
        else d.entries.erase(w);
        return WRS_FAILED;
    }
    return WRS_OK;
}

uint32_t WRSdelete(int32_t handle, int16_t id, const char* word) {
    qWrsInstance* e = instanceOf(handle);
    if (!e || !word) return WRS_FAILED;
    auto it = e->dicts.find(id);
    if (it == e->dicts.end()) return WRS_FAILED;
    qWrsDict& d = it->second;
    auto w = d.entries.find(word);
    if (w == d.entries.end()) return WRS_NOT_FOUND;
    // Copied before the erase destroys it, so that a failed write can restore the entry.
    const std::string old = w->second;
    d.entries.erase(w);
    if (!persist(d)) {
        d.entries[word] = old;
        return WRS_FAILED;
    }
    return WRS_OK;
}

// Starts a walk in the map's byte order. An unknown dictionary and an empty one both answer
// WRS_NOT_FOUND here, while WRSnext answers WRS_FAILED for an unknown one.
uint32_t WRSfirst(int32_t handle, int16_t id, char* buffer, int size) {
    qWrsInstance* e = instanceOf(handle);
    if (!e) return WRS_FAILED;
    auto it = e->dicts.find(id);
    if (it == e->dicts.end() || it->second.entries.empty()) return WRS_NOT_FOUND;
    it->second.cursor = it->second.entries.begin()->first;
    return deliver(it->second.cursor, buffer, size);
}

uint32_t WRSnext(int32_t handle, int16_t id, char* buffer, int size) {
    qWrsInstance* e = instanceOf(handle);
    if (!e) return WRS_FAILED;
    auto it = e->dicts.find(id);
    if (it == e->dicts.end()) return WRS_FAILED;
    // Finds the first word after the cursor, whether or not the cursor's own entry still exists,
    // so a caller may delete words while walking. Words are never empty, so without a WRSfirst the
    // empty cursor leads to the first entry.
    auto n = it->second.entries.upper_bound(it->second.cursor);
    if (n == it->second.entries.end()) return WRS_NOT_FOUND;
    it->second.cursor = n->first;
    return deliver(n->first, buffer, size);
}

void WRSclose(int32_t handle, int16_t id) {
    qWrsInstance* e = instanceOf(handle);
    if (!e) return;
    if (id == e->lexiconId && e->lexicon) {
        Hunspell_destroy(e->lexicon);
        e->lexicon = nullptr;
        e->lexiconId = 0;
        // The stored suggestions came from the lexicon just closed and must not answer for one
        // opened later.
        e->suggestedWord.clear();
        e->suggestions.clear();
        return;
    }
    // Nothing needs saving, because each add and delete has already written the file. An unknown
    // id does nothing.
    e->dicts.erase(id);
}

// The instance's destructor releases a lexicon that is still open, and dictionaries held only in
// memory are lost. Terminating an unknown handle does nothing.
void WRSterminate(int32_t handle) { instances().erase(handle); }
