// Reading the help index and finding keywords in it.
#include "ui/qhelpindex.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Loads a tab-separated help index and answers lookups by keyword and topic number. Reading a file
// hands its text to parse, which clears the old content, checks the heading, collects the entries
// and sorts the keywords. It then builds an upper-case copy of the words in the same order, and
// the keyword searches run on that copy, so both lists must stay parallel. Only the letters a to z
// are folded, independent of the locale.
std::string upperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Empty fields are kept, so "a", tab, tab gives three fields, and a line without tabs gives one.
// The result therefore has at least one element, which parse relies on.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return out;
}

// The length of the common beginning of two upper-case texts.
std::size_t commonPrefix(const std::string& a, const std::string& b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

}  // namespace

bool qHelpIndex::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *this = qHelpIndex();
        error_ = "The help file " + path + " cannot be read.";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // Page paths are relative to the index file: "help/x.hlp" gives "help/", and a bare file name
    // gives an empty folder.
    const std::size_t slash = path.rfind('/');
    return parse(text.str(), slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
}

bool qHelpIndex::parse(const std::string& text, const std::string& folder) {
    *this = qHelpIndex();
    std::istringstream in(text);
    std::string line;
    bool first = true;
    int lineNumber = 0;
    pageFolder_ = folder;
    while (std::getline(in, line)) {
        ++lineNumber;
        // The file is opened in binary mode, so lines ending in CR LF still carry the CR here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first) {
            if (line != "TAVORET HELP 1") {
                *this = qHelpIndex();
                error_ = "Not a Tavoret help file.";
                return false;
            }
            first = false;
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = splitTabs(line);
        const std::string& kind = f[0];
        bool ok = false;
        if (kind == "pages" && f.size() == 2) {
            pageFolder_ = folder + f[1];
            // An empty folder stays empty; a slash added to it would point at the root.
            if (!pageFolder_.empty() && pageFolder_.back() != '/') pageFolder_ += '/';
            ok = true;
        } else if (kind == "contents" && f.size() == 4) {
            char* end = nullptr;
            const long level = std::strtol(f[1].c_str(), &end, 10);
            ok = end && *end == 0 && level >= 0 && level < 16;
            if (ok) contents_.push_back({static_cast<int>(level), f[2], f[3]});
        } else if (kind == "keyword" && f.size() == 3 && !f[2].empty()) {
            keywords_.push_back({f[2], f[1]});
            ok = true;
        } else if (kind == "topic" && f.size() == 3) {
            char* end = nullptr;
            const long id = std::strtol(f[1].c_str(), &end, 10);
            // The whole field must be a number. One too large for long comes back as LONG_MAX and
            // fails the range test, and a repeated topic number is refused.
            ok = end && *end == 0 && id > 0 && id < 1000000 && !topics_.count(static_cast<int>(id));
            if (ok) topics_[static_cast<int>(id)] = f[2];
        }
        // One bad line, including one of an unknown kind, discards everything read so far, so
        // callers never see a partly filled index.
        if (!ok) {
            *this = qHelpIndex();
            error_ = "The help file is damaged (line " + std::to_string(lineNumber) + ").";
            return false;
        }
    }
    // Still set only when the text held no line at all.
    if (first) {
        error_ = "Not a Tavoret help file.";
        return false;
    }
    // The stable sort keeps words that differ only in case in file order, and findKeyword then
    // returns the first of them.
    std::stable_sort(keywords_.begin(), keywords_.end(),
                     [](const Keyword& a, const Keyword& b) { return upperAscii(a.word) < upperAscii(b.word); });
    folded_.reserve(keywords_.size());
    for (const Keyword& k : keywords_) folded_.push_back(upperAscii(k.word));
    return true;
}

std::string qHelpIndex::contentsTarget() const { return contents_.empty() ? std::string() : contents_[0].target; }

int qHelpIndex::findKeyword(const std::string& word) const {
    const std::string key = upperAscii(word);
    const auto it = std::lower_bound(folded_.begin(), folded_.end(), key);
    return it != folded_.end() && *it == key ? static_cast<int>(it - folded_.begin()) : -1;
}

int qHelpIndex::nearestKeyword(const std::string& text) const {
    if (folded_.empty()) return -1;
    const std::string key = upperAscii(text);
    if (key.empty()) return 0;
    // The keywords that share the longest beginning with the text stand
    // next to where the text would be sorted in.
    const auto at = std::lower_bound(folded_.begin(), folded_.end(), key);
    // Entries FILE, FONT, FORMAT, PRINT and the text "fox": the insertion point is PRINT, sharing
    // nothing, while FORMAT before it shares "FO", so best is 2.
    std::size_t best = 0;
    if (at != folded_.end()) best = commonPrefix(*at, key);
    if (at != folded_.begin()) best = std::max(best, commonPrefix(*(at - 1), key));
    if (best == 0) return -1;
    // Searching again for the shared beginning finds its first keyword, not merely the neighbour:
    // "FO" leads to FONT, index 1.
    const std::string prefix = key.substr(0, best);
    return static_cast<int>(std::lower_bound(folded_.begin(), folded_.end(), prefix) - folded_.begin());
}

std::string qHelpIndex::topicTarget(int id) const {
    const auto it = topics_.find(id);
    return it == topics_.end() ? std::string() : it->second;
}
