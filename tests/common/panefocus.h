// Giving a pane of a window test the keys as a user's click on its window
// does: the window activated (waited for, and a failure of the test when
// it never becomes the active one), the pane focused, and the guard
// against the click that brought the focus waited out.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "tests/common/settle.h"

// window: the top-level window that holds the pane. False, with the test
// failed at the caller's line, when the window never became active or the
// guard never lapsed.
template <class Pane>
bool tavFocusPaneOf(QWidget* window, Pane& pane, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    window->activateWindow();
    const bool active = QTest::qWaitForWindowActive(window);
    if (!active)
        ADD_FAILURE_AT(file, line) << "the window never became the active one";
    pane.setFocus();
    return tavWaitOutFirstClickGuard(pane, kTavDeadlineMs, file, line) && active;
}
