// Reading and writing personal dictionary files. A line that is not valid
// UTF-8, has no tab, an empty word, a word longer than the speller takes
// or a character with no 1252 form makes the file damaged; reading still
// keeps every other line, which is what recovery writes back.
#include "shell/qpersonaldict.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "foundation/qstream.h"
#include "platform/qwin1252.h"
#include "foundation/qsavefile.h"

const char* const kPersonalDictHeader = "Tavoret personal dictionary 1";

namespace {

// The speller's word field holds 51 bytes.
constexpr std::size_t kDictWordMax = 51;

bool toCp1252(const std::string& utf8, std::string& out) {
    int replaced = 0;
    out = qUtf8ToCp1252(utf8, '?', &replaced);
    return replaced == 0;
}

}  // namespace

qDictRead readPersonalDict(const std::string& path, qDictEntries& entries) {
    entries.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return qDictRead::missing;
    std::string line;
    bool damaged = false;
    if (!std::getline(in, line) || line != kPersonalDictHeader) damaged = true;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const std::size_t tab = line.find('\t');
        std::string word, correction;
        if (tab == std::string::npos || tab == 0 || !qIsValidUtf8(line) ||
            !toCp1252(line.substr(0, tab), word) || !toCp1252(line.substr(tab + 1), correction) ||
            word.size() > kDictWordMax || correction.size() > kDictWordMax ||
            std::any_of(line.begin(), line.end(), [](char c) { return c != '\t' && uint8_t(c) < 32; })) {
            damaged = true;
            continue;
        }
        entries[word] = correction;
    }
    if (in.bad()) damaged = true;
    return damaged ? qDictRead::damaged : qDictRead::ok;
}

std::string personalDictBackup(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    const std::string stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                                 ? path.substr(0, dot)
                                 : path;
    return stem + ".~dc";
}

bool writePersonalDict(const std::string& path, const qDictEntries& entries) {
    std::vector<std::string> lines;
    lines.reserve(entries.size());
    for (const auto& [word, correction] : entries) lines.push_back(qCp1252ToUtf8(word) + "\t" + qCp1252ToUtf8(correction));
    // Sorted as the file's own bytes, whatever order 1252 gives.
    std::sort(lines.begin(), lines.end());
    std::string text = std::string(kPersonalDictHeader) + "\n";
    for (const std::string& l : lines) text += l + "\n";
    qSaveNames names = qSiblingSaveNames(path);
    names.backup = personalDictBackup(path);
    names.kept = names.backup + "$";
    return qSaveThroughTemp(
               names, [&](qFileStream& out) { return out.writeRaw(text.data(), text.size()).good(); }, [](int) { return false; }) == 1;
}

bool isPlainDictName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || uint8_t(c) < 32 || c == 127) return false;
    return true;
}
