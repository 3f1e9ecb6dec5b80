// A real editor pane for the tests: lines of text 16 pixels high, each
// line's band painted in a colour computed from its line number, so that
// what a scroll moved can be checked at computed pixels. It records what
// it was asked to paint, the scroll messages it got and the clicks that
// reached it.
#pragma once

#include <QApplication>
#include <QTest>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/qt/zapp.h"
#include "tests/common/settle.h"
#include "ui/qpane.h"
#include "ui/qpanescroller.h"

inline zColor lineColor(int line) { return zRGB((line * 37) & 0xFF, (line * 91) & 0xFF, 200); }

class TestPane : public qPane {
public:
    explicit TestPane(zWindow* parent = nullptr) : qPane(parent) {
        scroller().lineHeight = 16;
        scroller().columnWidth = 8;
    }
    int draw(const zRect& update) override {
        paints.push_back(update);
        zDisplay& d = display();
        d.acquire();
        const int first = scroller().firstLine;
        const zRect client = clientRect();
        for (int row = 0; row * 16 < client.bottom; ++row) {
            const int line = first + row;
            d.fillRect({0, row * 16, client.right, row * 16 + 16}, line < scroller().lineCount ? lineColor(line) : zRGB(255, 255, 255));
        }
        d.release();
        return 1;
    }
    int onScroll(int bar, int code, int pos) override {
        codes.push_back(code);
        return qPane::onScroll(bar, code, pos);
    }
    int onButtonDown(qMouseButton b, int x, int y, uint32_t m, bool dbl) override {
        if (qPane::onButtonDown(b, x, y, m, dbl)) return 1;
        clicks.push_back({x, y});
        return 1;
    }
    std::vector<zRect> paints;
    std::vector<int> codes;
    std::vector<zPoint> clicks;
};

// A fixture's first base, so that widget members find the application.
struct AppFirst {
    AppFirst() { zApp::instance(); }
};

