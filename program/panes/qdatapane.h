// The inspector's value column and what moves through it: qDataPane draws
// the elements of a variable along one dimension from its current index,
// each value in a row with its index number to the left; qDataVertScroller
// moves that index (compressing dimensions longer than a scroll bar's 16
// bits by a factor); qDataHorizScroller shifts every value left by whole
// characters; qIndexUpButton and qIndexDownButton step an index edit within
// its limits. The pane asks its inspector to drop a stale binding before it
// reads anything.
#pragma once

#include <cstdint>
#include <string>

#include "platform/qt/zcontrols.h"
#include "platform/qt/zfont.h"
#include "platform/qt/zpane.h"
#include "ui/qcontbutton.h"

class qInspDlg;
class qData;
struct qVar;

class qDataPane : public zPane {
public:
    qDataPane(qInspDlg* inspector, zWindow* parent, const zRect& place, int valueWidth, const int32_t* firstIndexRef);
    ~qDataPane() override;

    int32_t positions[8] = {};
    const int32_t* firstIndexRef;
    int32_t valueWidth;
    int32_t walkDimension = 0;
    int32_t visibleRows = 0;
    int32_t rowHeight = 0;
    int32_t charOffset = 0;
    qInspDlg* inspector;
    qVar* variable = nullptr;

    void setPosition(const int32_t* indexes, int walked);
    void setHorizontalOffset(int n);
    int draw(const zRect& update) override;

    // The text of a number of the given type: "%.16G" of a real; of a
    // complex "%.8G %+.8Gi", or only its real ("%.16G") or imaginary
    // ("%.16Gi") part when the other is zero. Independent of the locale.
    static std::string numberText(int type, double re, double im);
    // "%.<precision>G" (with a sign when plus), whatever the locale.
    static std::string formatG(double v, int precision, bool plus = false);

private:
    void drawCell(zDisplay& d, int x, int y, qData* object, uint32_t element, int number);
    zFont font_;
};

class qDataVertScroller {
public:
    qDataVertScroller(zScrollBar* bar, int page, qInspDlg* inspector);
    int32_t factor = 1;
    int32_t minimum = 0;
    zScrollBar* bar;
    qInspDlg* inspector;
    // Range [low, high] with the page (rows); answers the page step.
    int setRange(int low, int high, int page);
    void setPosition(int value);
    // The bar moved to `pos`.
    int onMoved(int pos);
};

class qDataHorizScroller {
public:
    qDataHorizScroller(zScrollBar* bar, qInspDlg* inspector);
    zScrollBar* bar;
    qInspDlg* inspector;
    int onMoved(int pos);
};

class qIndexButton : public qContButton {
public:
    qIndexButton(zWindow* parent, int id, int bitmapId, int width, int height);
    zEditField* edit = nullptr;
    int32_t limit = 0;
    int32_t step = 1;
    void setLimit(zEditField* e, int lim, int st) {
        edit = e;
        limit = lim;
        step = st;
    }

protected:
    // The edit's number: empty counts as 0, a text that is no index text
    // beeps and counts as 0.
    long readNumber() const;
};

class qIndexUpButton : public qIndexButton {
public:
    using qIndexButton::qIndexButton;
    int fire() override;
};

class qIndexDownButton : public qIndexButton {
public:
    using qIndexButton::qIndexButton;
    int fire() override;
};

// An index text: blanks, an optional sign, one or more decimal digits and
// nothing else. The value goes to `out` (saturated to the 32-bit range).
bool qParseIndexText(const std::string& text, long& out);
