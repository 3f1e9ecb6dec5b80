// Helpers the window tests share for driving a real modal dialog: its
// controls found by their ids, an edit's text, typing into an edit as a
// user does, the modal dialog waited for, and a script run on the modal
// dialog that opens next.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "tests/common/settle.h"

namespace dialogtest {

// The control of that id in the dialog, or null.
inline QWidget* control(QWidget* dialog, int id) {
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (w->property("zid").toInt() == id) return w;
    return nullptr;
}

// The edit's text; "?" when the id is not an edit.
inline std::string editText(QWidget* dialog, int id) {
    auto* line = qobject_cast<QLineEdit*>(control(dialog, id));
    return line ? line->text().toStdString() : "?";
}

// The edit's text replaced by keys: select all, Backspace, the text.
inline void retype(QWidget* dialog, int id, const char* text) {
    auto* line = qobject_cast<QLineEdit*>(control(dialog, id));
    ASSERT_NE(line, nullptr);
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
}

// The modal dialog that is up or, waited for, the one that comes up next
// (the one of that title when a title is given); null, and a failure of
// the test, when none comes.
inline QWidget* modalDialog(const QString& title = QString()) {
    QWidget* w = nullptr;
    tavWaitFor([&] {
        w = QApplication::activeModalWidget();
        return w && (title.isEmpty() || w->windowTitle() == title);
    });
    return w;
}

// Runs act on the modal dialog that opens next; one left open is
// cancelled so that a failing test ends (after the deadline of the waits,
// which a loaded machine's slow loop never reaches).
inline void whenModal(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            ADD_FAILURE() << "no modal dialog";
            return;
        }
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        act(w);
        QTimer::singleShot(kTavDeadlineMs, [w] {
            if (QApplication::activeModalWidget() == w) {
                ADD_FAILURE() << "the dialog was left open";
                QTest::keyClick(w, Qt::Key_Escape);
            }
        });
    });
}

// Runs one of our modal dialogs (run(), widget(), onCancel()) and, once it
// shows, act on it; act takes the dialog or nothing. A dialog left open,
// and a modal box it opened, are cancelled after the deadline of the waits
// so that a failing test ends. The dialog's result.
template <class Dlg, class Act> int runWith(Dlg& dlg, Act act) {
    auto running = std::make_shared<bool>(true);
    QTimer::singleShot(0, [&dlg, act]() mutable {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.widget()));
        if constexpr (std::is_invocable_v<Act&, Dlg&>) act(dlg);
        else act();
    });
    QTimer::singleShot(kTavDeadlineMs, [&dlg, running] {
        if (!*running) return;
        ADD_FAILURE() << "the dialog was left open";
        if (QWidget* inner = QApplication::activeModalWidget(); inner && inner != dlg.widget()) inner->close();
        dlg.onCancel();
    });
    const int code = dlg.run();
    *running = false;
    return code;
}

}  // namespace dialogtest
