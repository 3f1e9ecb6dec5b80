// What the editor benchmarks share: showing a widget so that its paints
// really happen offscreen, the peer's font, and a character typed into the
// peer (QPlainTextEdit) at a line and repainted.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QWindow>

// Shows a top-level widget and lets the platform expose it.
inline void showExposed(QWidget* w) {
    w->show();
    for (int i = 0; i < 1000 && !(w->windowHandle() && w->windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The peer's font: the fixed font our panes draw with, at 13 pixels.
inline QFont peerFont() {
    QFont f("Liberation Mono");
    f.setPixelSize(13);
    return f;
}

// Types 'a' at (line, column) of the peer, each character repainted.
inline void typeIntoPeer(benchmark::State& state, QPlainTextEdit& ed, int line, int column) {
    QTextCursor c(ed.document()->findBlockByNumber(line));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
    ed.setTextCursor(c);
    ed.centerCursor();
    ed.setFocus();
    ed.viewport()->repaint();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(&ed, &press);
        QCoreApplication::sendPostedEvents(ed.window(), QEvent::UpdateRequest);
        ed.viewport()->repaint();
    }
}
