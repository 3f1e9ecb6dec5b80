// Fuzz target: the help index ("tavoret.hlp") from outside bytes, as the
// help viewer reads it. Whatever the bytes: the reader refuses them with a
// reason or gives an index whose every keyword is found again at its own
// row (or at a row of the same word, case ignored), whose nearest keyword
// to any keyword's beginning is a row of the index, and whose contents
// and topics lead to their targets.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ui/qhelpindex.h"

namespace {

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    qHelpIndex index;
    if (!index.parse(text, "/tmp/help-fuzz/")) {
        if (index.error().empty() || !index.keywords().empty() || !index.contents().empty()) std::abort();
        return 0;
    }
    const auto& keywords = index.keywords();
    const int n = int(keywords.size());
    for (int i = 0; i < n; ++i) {
        const int at = index.findKeyword(keywords[std::size_t(i)].word);
        if (at < 0 || at >= n || !sameIgnoringCase(keywords[std::size_t(at)].word, keywords[std::size_t(i)].word))
            std::abort();
        const std::string& w = keywords[std::size_t(i)].word;
        const int near = index.nearestKeyword(w.substr(0, (w.size() + 1) / 2));
        if (near < -1 || near >= n || (!w.empty() && near < 0)) std::abort();
    }
    index.nearestKeyword(text.substr(0, 40));
    if (!index.contents().empty() && index.contentsTarget() != index.contents().front().target) std::abort();
    for (const auto& [id, target] : index.topics())
        if (index.topicTarget(id) != target) std::abort();
    return 0;
}
