// A real program editor (or program pane) for the tests: shown offscreen at
// a known size with a known font, focused, driven by QTest events. The
// program window is a recording stand-in of qProgramSite; message boxes go
// to a recording headless service.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor_test_util.h"
#include "editors/panes/qprogeditor.h"
#include "tests/editors/block_marks_text.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zfont.h"
#include "platform/qui.h"
#include "ui/qpanescroller.h"
#include "tests/common/panefocus.h"

// The program window's side as the tests see it: what the editor asked.
class SiteRecorder : public qProgramSite {
public:
    // Counts each call, even when the same pane is set again, so a test can tell repeated
    // activation from none.
    void setActivePane(qPane* p) override { activePane = p; ++activations; }
    void updateCaption() override { ++captions; }
    void setModified(bool on) override { modified = on; }
    void setLineColumn(int l, int c) override { line = l; column = c; }
    void setStatusMessage(const std::string& t) override { status = t; }
    void enableButton(int item, bool on) override { buttons[item] = on; }
    void enableMenuItem(int id, bool on) override { menu[id] = on; }
    // A null name is stored as an empty string, since building a std::string from a null pointer
    // is undefined.
    void openInspector(qExFunction* f, const char* name) override {
        inspected.emplace_back(f, name ? name : "");
    }
    int confirmRecompile() override { return 0; }
    // The module is dropped; only the line and the kind of shift, as an int, are kept in call
    // order.
    void shiftErrors(qModule*, int l, qLineShift how) override { shifts.emplace_back(l, int(how)); }
    void showKeywordHelp(const std::string& k) override { help.push_back(k); }
    uint64_t availableMemory() override { return freeMemory; }

    qPane* activePane = nullptr;
    int activations = 0, captions = 0;
    bool modified = false;
    int line = 0, column = 0;
    std::string status;
    std::map<int, bool> buttons, menu;
    std::vector<std::pair<qExFunction*, std::string>> inspected;
    std::vector<std::pair<int, int>> shifts;
    std::vector<std::string> help;
    // 2^32, so 4294967296 until a test assigns another value, which the next availableMemory()
    // call returns.
    uint64_t freeMemory = uint64_t(1) << 32;
};

// Editor needs qProgEditor's constructor arguments, as the fixture builds it with parent, site, 0,
// 500 and plain.
template <class Editor = qProgEditor>
class ProgFixtureOf {
public:
    // The comma expression runs zApp::instance() before the font is built, so the application
    // exists before any font or widget needs it. The default height is 16 * 10 + 4 = 164.
    explicit ProgFixtureOf(int plain = 0, int width = 400, int height = 16 * 10 + 4)
        : font((zApp::instance(), "Courier New"), -13), ui(nullptr), scope(ui) {
        // The options are shared by all program editors, so they are set before this one is
        // constructed and point into this fixture; two fixtures alive at once would overwrite each
        // other's fonts.
        qProgEditor::options().screenFont = &font;
        qProgEditor::options().keywordFont = &font;
        ed = std::make_unique<Editor>(nullptr, &site, 0, 500, plain);
        ed->setClientSize(width, height);
        ed->show();
        focus();
    }
    ~ProgFixtureOf() {
        // The editor goes first, while the site and fonts it refers to still exist; then the
        // shared pointers are cleared so none outlives the font member.
        ed.reset();
        qProgEditor::options().screenFont = nullptr;
        qProgEditor::options().keywordFont = nullptr;
    }
    void focus() { tavFocusPaneOf(ed->widget()->window(), *ed); }
    QWidget* surface() const { return zPaneSurface(ed.get()); }
    void key(int qtKey, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(surface(), Qt::Key(qtKey), m); }
    void type(const QString& text) {
        for (QChar c : text) {
            // The key code is 0 and only the text carries the character. sendEvent delivers before
            // returning, so a press on the stack is enough.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(surface(), &press);
        }
    }
    // Replaces the text (lines separated by '\n'), with no undo history.
    void setText(const std::string& text) { setEditorText(*ed, text); }
    // Lines come back with their block mark characters, folded ones included.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (int i = 0; i < ed->lineCount(); ++i) out.push_back(ed->lineText(i));
        return out;
    }
    // Requests are not cleared here, so an older message is still returned when the last action
    // raised none; compare ui.requests().size() to tell.
    std::string lastMessage() const { return ui.requests().empty() ? std::string() : ui.requests().back().text; }
    int caretCol() const {
        int r, c;
        ed->getCaretPosition(r, c);
        return c;
    }
    int caretRow() const {
        int r, c;
        ed->getCaretPosition(r, c);
        return r;
    }
    QImage grab() {
        ed->invalidate();
        tavSettle();
        return surface()->grab().toImage();
    }

    // Members are built in this order and destroyed in reverse: scope needs ui, and ed needs all
    // of them.
    SiteRecorder site;
    zFont font;
    qHeadlessUI ui;
    qUIScope scope;
    std::unique_ptr<Editor> ed;
};

using ProgFixture = ProgFixtureOf<>;
