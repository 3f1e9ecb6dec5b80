// The program pane's costs a user feels, on a real pane of 1600 x 1000
// offscreen, with QPlainTextEdit and a QSyntaxHighlighter for the same
// keywords, comments and strings as the peer in the same run: a character
// typed into a 100,000-line module with 1,000 folds and 200 breakpoints and
// repainted; that module opened from its editor record to the first painted
// screen; the compiler's character source read through the pane against
// the program text tavrun reads (qProgText).
// Run in a Release build: QT_QPA_PLATFORM=offscreen bench/progpane_bench
#include <benchmark/benchmark.h>

// Before Qt: its "slots" macro would spoil the compiler's headers.
#include "compiler/qparser.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "editor_bench_util.h"
#include "editors/panes/qeditor.h"
#include "editors/qprogtext.h"
#include "foundation/qstream.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zfont.h"

namespace {

constexpr int kWidth = 1600, kHeight = 1000, kLines = 100000, kTypedLine = 50005;

// Line i of the module: every 100 lines a block of 20 lines from line
// 100k + 10 (folded in the pane), with a comment and a string here and there.
std::string lineOf(int i) {
    std::string m;
    const int r = i % 100;
    if (r == 10) m = std::string{char(BLOCK_ON), char(BLOCK_BEGIN)};
    else if (r > 10 && r < 29) m = std::string{char(BLOCK_ON), char(BLOCK_MID)};
    else if (r == 29) m = std::string{char(BLOCK_ON), char(BLOCK_END)};
    std::string t = "result = abs(x + " + std::to_string(i % 97) + ") * sin(y)";
    if (i % 7 == 0) t += "  `scaled`";
    if (i % 11 == 0) t = "print \"value\", result";
    return m + t;
}

zFont& benchFont() {
    static zFont font("Courier New", -13);
    return font;
}

void fill(qTextStream& t) {
    while (t.lineCount() > 0) t.qTextStream::deleteLine(0);
    for (int i = 0; i < kLines; ++i) {
        const std::string l = lineOf(i);
        t.qTextStream::insertLine(i, l.data(), int(l.size()));
    }
}

// The module's editor record (compact text and 1,000 folds), written once.
const std::string& recordFile() {
    static std::string path;
    if (path.empty()) {
        path = "/tmp/tav_progpane_bench.rec";
        qEditor ed(nullptr, nullptr, 0, 500, 0);
        fill(ed);
        for (int k = 0; k < 1000; ++k) ed.foldList.addFold(k * 100 + 10, 19);
        qFileStream s(path, 'w');
        ed.writeRecord(s);
    }
    return path;
}

// Counts the rows it paints, to show a typed character repaints its row.
class CountingPane : public qEditor {
public:
    using qEditor::qEditor;
    void drawLine(int line, int column, int count, zPoint& point) override {
        ++rowsPainted;
        qEditor::drawLine(line, column, count, point);
    }
    long rowsPainted = 0;
};

std::unique_ptr<CountingPane> openPane() {
    qProgEditor::options().screenFont = &benchFont();
    qProgEditor::options().keywordFont = &benchFont();
    auto ed = std::make_unique<CountingPane>(nullptr, nullptr, 0, 500, 0);
    ed->setClientSize(kWidth, kHeight);
    showExposed(ed->widget());
    qFileStream s(recordFile(), 'r');
    ed->readRecord(s);
    ed->invalidate();
    ed->updateWindow();
    return ed;
}

void BM_OpenModuleRecordToFirstPaint_qEditor(benchmark::State& state) {
    zApp::instance();
    recordFile();
    for (auto _ : state) {
        auto ed = openPane();
        benchmark::DoNotOptimize(ed->lineCount());
        state.PauseTiming();
        ed.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenModuleRecordToFirstPaint_qEditor)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TypeInFoldedModuleWithBreakpoints_qEditor(benchmark::State& state) {
    zApp::instance();
    auto ed = openPane();
    for (int k = 0; k < 200; ++k) {
        ed->placeCaret(ed->foldList.textLineToViewLine(k * 500 + 45), 0);
        ed->toggleBreakpoint();
    }
    ed->goToLine(kTypedLine, 12);
    ed->setFocus();
    ed->invalidate();
    ed->updateWindow();
    QWidget* s = zPaneSurface(ed.get());
    const int base = int(lineOf(kTypedLine).size());
    long rows = 0, n = 0;
    for (auto _ : state) {
        const long before = ed->rowsPainted;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(s, &press);
        ed->updateWindow();
        rows += ed->rowsPainted - before;
        ++n;
        if (ed->trueLength(kTypedLine) > base + 100) {  // the caret stays in view
            state.PauseTiming();
            ed->deleteChars(kTypedLine, 12, ed->trueLength(kTypedLine) - base);
            ed->placeCaret(ed->foldList.textLineToViewLine(kTypedLine), 12);
            ed->updateWindow();
            state.ResumeTiming();
        }
    }
    state.counters["rows_painted"] = double(rows) / double(std::max(n, 1L));
}
BENCHMARK(BM_TypeInFoldedModuleWithBreakpoints_qEditor)->Unit(benchmark::kMicrosecond);

// The peer's highlighting: the language's keywords (whole words, any case),
// back-quote comments (inline pairs and a double back-quote to the end of
// the line) and double-quoted strings.
class PeerHighlighter : public QSyntaxHighlighter {
public:
    explicit PeerHighlighter(QTextDocument* doc) : QSyntaxHighlighter(doc) {
        QStringList words;
        for (const qKeyword* k = keywordTable; k->word && *k->word; ++k)
            if (k->word[0] != '_') words << QRegularExpression::escape(QString::fromLatin1(k->word));
        keywords_.setPattern("\\b(" + words.join('|') + ")\\b");
        keywords_.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
        keywordFormat_.setForeground(QColor(0, 0, 128));
        commentFormat_.setForeground(QColor(0, 128, 0));
        stringFormat_.setForeground(QColor(128, 0, 0));
    }

protected:
    void highlightBlock(const QString& text) override {
        for (auto it = keywords_.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), keywordFormat_);
        }
        for (auto it = strings_.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), stringFormat_);
        }
        for (auto it = comments_.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), commentFormat_);
        }
    }

private:
    QRegularExpression keywords_;
    QRegularExpression strings_{"\"[^\"]*\"?"};
    QRegularExpression comments_{"``.*$|`[^`]*`?"};
    QTextCharFormat keywordFormat_, commentFormat_, stringFormat_;
};

void BM_TypeInModule_QPlainTextEditHighlighted(benchmark::State& state) {
    zApp::instance();
    auto ed = std::make_unique<QPlainTextEdit>();
    ed->setFont(peerFont());
    ed->setLineWrapMode(QPlainTextEdit::NoWrap);
    ed->resize(kWidth, kHeight);
    showExposed(ed.get());
    QString all;
    for (int i = 0; i < kLines; ++i) {
        std::string l = lineOf(i);
        while (!l.empty() && l[0] >= BLOCK_ON && l[0] <= BLOCK_END) l.erase(0, 1);
        all += QString::fromStdString(l) + '\n';
    }
    ed->setPlainText(all);
    PeerHighlighter highlighter(ed->document());
    typeIntoPeer(state, *ed, kTypedLine, 10);
}
BENCHMARK(BM_TypeInModule_QPlainTextEditHighlighted)->Unit(benchmark::kMicrosecond);

// The compiler's character source over the whole module.
template <class Source>
long readAll(Source& source) {
    source.rewindSource();
    long n = 0;
    while (source.nextSourceChar() != 0) ++n;
    return n;
}

void BM_CharacterSource_qEditor(benchmark::State& state) {
    zApp::instance();
    auto ed = openPane();
    for (auto _ : state) benchmark::DoNotOptimize(readAll(*ed));
}
BENCHMARK(BM_CharacterSource_qEditor)->Unit(benchmark::kMillisecond);

void BM_CharacterSource_qProgText(benchmark::State& state) {
    qProgText text(500);
    fill(text);
    for (auto _ : state) benchmark::DoNotOptimize(readAll(text));
}
BENCHMARK(BM_CharacterSource_qProgText)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    zApp::instance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
