// A real text editor for the tests: shown offscreen at a known size with
// a known font (Liberation Mono at 13 pixels: cells of 8 by 15), focused,
// and driven by QTest key and mouse events on its surface. Message boxes
// go to a recording headless service.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>

#include "editor_text.h"
#include "editors/panes/qtexteditor.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zfont.h"
#include "platform/qui.h"
#include "tests/common/panefocus.h"
#include "tests/common/settle.h"
#include "ui/qpanescroller.h"

struct AppFirst {
    AppFirst() { zApp::instance(); }
};

class EditorFixture : public AppFirst {
public:
    explicit EditorFixture(int width = 400, int height = 15 * 10 + 3, int maxLines = 0, int maxLen = 0)
        : font("Courier New", -13), ui(nullptr), scope(ui) {
        ed = std::make_unique<qTextEditor>(nullptr, maxLines, maxLen, &font, nullptr);
        ed->setClientSize(width, height);
        ed->show();
        focus();
    }
    // Activates the window and gives the editor the focus, the focusing
    // click's guard waited out.
    void focus() { tavFocusPaneOf(ed->widget()->window(), *ed); }
    ~EditorFixture() { ed.reset(); }

    QWidget* surface() const { return zPaneSurface(ed.get()); }
    void key(int qtKey, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(surface(), Qt::Key(qtKey), m); }
    // Types text as key presses carrying it (what a keyboard layout sends).
    void type(const QString& text, Qt::KeyboardModifiers m = Qt::NoModifier) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, m, QString(c));
            QApplication::sendEvent(surface(), &press);
        }
    }
    void setText(const std::string& text) { setEditorText(*ed, text); }
    std::string text() {
        std::string s;
        for (int i = 0; i < ed->lineCount(); ++i) {
            if (i) s += '\n';
            s += ed->lineText(i);
        }
        return s;
    }
    // Pixel centre of a window cell.
    QPoint cellPoint(int column, int row) const {
        return QPoint(ed->textLeft + column * ed->charWidth + 1, ed->textTop + row * ed->lineHeight + ed->lineHeight / 2);
    }
    int caretRow() const {
        int r, c;
        ed->getCaretPosition(r, c);
        return r;
    }
    int caretCol() const {
        int r, c;
        ed->getCaretPosition(r, c);
        return c;
    }

    zFont font;
    qHeadlessUI ui;
    qUIScope scope;
    std::unique_ptr<qTextEditor> ed;
};
