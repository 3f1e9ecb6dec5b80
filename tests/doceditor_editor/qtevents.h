// QTest key and mouse events on a pane's surface for the document editor's
// tests, behind an interface without Qt's headers (their qRgb function
// hides the document model's colour record of the same name).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/qt/zbitmap.h"
#include "platform/qt/zgeom.h"

class zPane;

enum class TestKey { Left, Right, Up, Down, Home, End, PageUp, PageDown, Insert, Delete, F11 };
enum : int { TEST_SHIFT = 1, TEST_CTRL = 2 };

void testKey(zPane& pane, TestKey key, int mods = 0);
void testPress(zPane& pane, int x, int y, int mods = 0);
void testRelease(zPane& pane, int x, int y);
void testClick(zPane& pane, int x, int y, int mods = 0);
void testDoubleClick(zPane& pane, int x, int y);
// A move with the left button held.
void testDrag(zPane& pane, int x, int y);
// Takes the keyboard focus to a window of its own; the next click on the
// pane is a focusing click. Undone by the object's end.
class TestFocusThief {
public:
    TestFocusThief();
    ~TestFocusThief();
    TestFocusThief(const TestFocusThief&) = delete;
    TestFocusThief& operator=(const TestFocusThief&) = delete;

private:
    void* widget_;
};

// Typing: text as key clicks, the typing keys with modifiers, and a click
// of the right button.
enum class TestTypeKey { Return, Backspace, Tab, F12, Escape };
void testTypeText(zPane& pane, const char* text);
void testTypeKey(zPane& pane, TestTypeKey key, int mods = 0);
void testRightClick(zPane& pane, int x, int y);

// What the pane's window shows now: its pixels as the window system holds
// them (the top-level window's backing store offscreen), not a new paint.
zBitmap testShownPixels(zPane& pane);

// Where two pictures of a pane differ (what it shows against a full paint):
// the number of differing pixels and the first row holding one (-1: none),
// over both pictures or only inside area.
struct TestPixelDiff {
    int count = 0;
    int firstRow = -1;
};
TestPixelDiff testPixelDiff(const zBitmap& a, const zBitmap& b);
TestPixelDiff testPixelDiff(const zBitmap& a, const zBitmap& b, const zRect& area);

// Modal dialogs: act runs once the next modal loop runs; the lines of the
// active modal dialog's list box; a double click on one of them; a press
// of its button with the given text.
void testOnModal(std::function<void()> act);
std::vector<std::string> testModalListLines();
void testModalDoubleClickLine(int line);
void testModalPressButton(const char* text);
// The active modal dialog's window as it would paint now, and its title.
zBitmap testModalGrab();
std::string testModalTitle();
