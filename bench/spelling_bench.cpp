// Document spelling on a large document: a real editor pane offscreen
// holding 1,000 pages (20,000 paragraphs of 25 words, 500,000 words that
// the American English lexicon accepts), checked from the top to the end
// by the editor's spelling scan and the speller over Hunspell, beside its
// peer: a plain loop calling Hunspell's spell on the same words (as UTF-8,
// prepared beforehand) in the same process. And the time a questioned word
// with ten suggestions takes to show in the spelling dialog.
//
// Run in a gcc Release build: QT_QPA_PLATFORM=offscreen ./spelling_bench
#include <hunspell/hunspell.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/doceditor_bench_util.h"
#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocoptions.h"
#include "platform/qt/zapp.h"
#include "platform/qwin1252.h"
#include "shell/qdictionaryoptions.h"
#include "shell/qspelldlg.h"
#include "shell/qspeller.h"
#include "shell/qspellengine.h"

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

const char* const kVocabulary[] = {
    "the", "of", "and", "to", "in", "is", "was", "that", "for", "it", "with", "as", "his", "on", "be", "at",
    "by", "had", "are", "but", "from", "or", "have", "an", "they", "which", "one", "you", "were", "her", "all",
    "she", "there", "would", "their", "we", "him", "been", "has", "when", "who", "will", "more", "no", "if",
    "out", "so", "said", "what", "up", "its", "about", "into", "than", "them", "can", "only", "other", "new",
    "some", "could", "time", "these", "two", "may", "then", "do", "first", "any", "my", "now", "such", "like",
    "our", "over", "man", "me", "even", "most", "made", "after", "also", "did", "many", "before", "must",
    "through", "back", "years", "where", "much", "your", "way", "well", "down", "should", "because", "each",
    "just", "those", "people", "how", "too", "little", "state", "good", "very", "make", "world", "still",
    "own", "see", "men", "work", "long", "get", "here", "between", "both", "life", "being", "under", "never",
    "day", "same", "another", "know", "while", "last", "might", "us", "great", "old", "year", "off", "come",
    "since", "against", "go", "came", "right", "used", "take", "three", "numerical", "matrix", "integral",
    "equation", "function", "value", "result", "program", "document", "window", "graph", "table", "number",
};

}  // namespace

int main() {
    zApp::instance();
    const std::string folder = std::filesystem::temp_directory_path().string() + "/tav_spelling_bench/";
    std::filesystem::remove_all(folder);
    qDictionaryOptions options;
    qSpeller speller;
    speller.setDictionaryPaths(folder, options);
    docEditorEnv().speller.service = &speller;

    // The words the lexicon accepts.
    const std::string aff = spellLexiconFolder() + "en_US.aff", dic = spellLexiconFolder() + "en_US.dic";
    Hunhandle* h = Hunspell_create(aff.c_str(), dic.c_str());
    std::vector<std::string> vocabulary;
    for (const char* w : kVocabulary)
        if (Hunspell_spell(h, w)) vocabulary.push_back(w);

    constexpr unsigned kParagraphs = 20000, kWordsPerParagraph = 25;
    auto ed = makeBenchEditor(1);
    ed->suspendRecording();
    const int body = ed->bodyStart();
    std::vector<std::string> utf8Words;
    utf8Words.reserve(kParagraphs * kWordsPerParagraph);
    unsigned seed = 12345;
    for (unsigned p = 0; p < kParagraphs; ++p) {
        std::string text;
        for (unsigned w = 0; w < kWordsPerParagraph; ++w) {
            seed = seed * 1103515245u + 12345u;
            const std::string& word = vocabulary[(seed >> 8) % vocabulary.size()];
            if (w) text += ' ';
            text += word;
            utf8Words.push_back(qCp1252ToUtf8(word));
        }
        text += '.';
        ed->insertLine(body + int(p), text.data(), int(text.size()));
    }
    ed->deleteLine(body + int(kParagraphs));
    ed->resumeRecording();
    ed->relayoutSection(DOC_SECTION_BODY);
    drainEditor(*ed);

    // The peer: Hunspell's spell over the same words.
    double peer = 1e30;
    long accepted = 0;
    for (int run = 0; run < 3; ++run) {
        const auto t = Clock::now();
        accepted = 0;
        for (const std::string& w : utf8Words) accepted += Hunspell_spell(h, w.c_str()) != 0;
        peer = std::min(peer, msSince(t));
    }

    // Document spelling from the top: the editor's scan in its slices of
    // the loop, each word checked by the speller.
    double check = 1e30;
    int result = 0;
    long slices = 0;
    for (int run = 0; run < 3; ++run) {
        speller.close();
        if (speller.open() != 0) {
            std::fprintf(stderr, "the speller could not open\n");
            return 1;
        }
        ed->moveCaretTo(body, 0);
        ed->beginSpelling();
        const auto t = Clock::now();
        slices = 0;
        while ((result = ed->spellNextWord(0)) == 1) ++slices;
        check = std::min(check, msSince(t));
    }
    std::printf("words %zu (%ld accepted by the peer), vocabulary %zu\n", utf8Words.size(), accepted,
                vocabulary.size());
    std::printf("document spelling, 1,000 pages: %.1f ms in %ld slices (result %d)\n", check, slices + 1, result);
    std::printf("peer, Hunspell spell loop:      %.1f ms  (ratio %.2f)\n", peer, check / peer);

    // A questioned word with ten suggestions shown in the dialog: the
    // first show builds the dialog (timed on its own), the words are then
    // timed with the dialog in place (each word's first check: the
    // speller keeps no suggestions between words).
    {
        std::strcpy(speller.word, "wrod");
        const auto t = Clock::now();
        speller.checkWord();
        speller.showDialog();
        zApp::instance().processEvents();
        std::printf("first questioned word, the dialog built: %.1f ms\n", msSince(t));
    }
    std::string tenWord;
    double show = 0;
    for (const char* w : {"HEllo", "tha", "hte", "recieve", "speling", "becuase", "thier"}) {
        std::strcpy(speller.word, w);
        const auto t = Clock::now();
        const int r = speller.checkWord();
        speller.showDialog();
        zApp::instance().processEvents();
        const double ms = msSince(t);
        const int n = speller.dialog ? speller.dialog->suggestionList()->count() : 0;
        std::printf("questioned \"%s\" (result %d): %d suggestions shown in %.1f ms\n", w, r, n, ms);
        if (n == 10) {
            show = std::max(show, ms);
            tenWord = w;
        }
    }
    if (!tenWord.empty()) std::printf("slowest word with 10 suggestions shows in %.1f ms\n", show);
    speller.close();
    docEditorEnv().speller.service = nullptr;
    Hunspell_destroy(h);
    std::filesystem::remove_all(folder);
    return 0;
}
