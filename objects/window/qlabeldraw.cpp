// The typesetting state machine of label texts, shared by measuring and
// drawing: the font copy, the position along the line, the tops of the line
// and of the next run, and the Greek face's baseline shift (the Symbol face
// has another ascent; texts are placed by their top, so a Greek run is
// moved to sit on the label face's baseline).
#include "objects/window/qlabeldraw.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "objects/qlabeltext.h"
#include "objects/window/qobjectfonts.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zfont.h"

namespace {

int layoutAngle(int angle) { return angle == 0 || angle == 900 ? angle : 2700; }

// Half-points to pixels, halved: \up and \dn count half-points.
int halfPoints(int n, double yScale) {
    if (n == 0) return 0;
    const int p = static_cast<int>(std::floor(n * 0.35277777777777775 * yScale + 0.5));
    return p / 2;
}

// Runs fn(font, along, runTop, text) for each run of the label (fn returns
// the run's width); box collects the extent when given. False when the
// label's font or its small size cannot be made.
template <class RunFn>
bool typeset(const qDocInfo& info, const qObjectFont& font, int angle, const char* text, qLabelBox* box,
             RunFn&& runFn) {
    const int esc = layoutAngle(angle);
    const zFont* labelFont = objectFont(info, font, esc);
    if (!labelFont) return false;
    const zTextMetrics& m = labelFont->metrics();
    const int H = m.height, A = m.ascent, D = m.descent, L = m.externalLeading;
    qObjectFont smallRecord = font;
    const int smallSize = static_cast<int>(std::floor(font.size * 0.6 + 0.5));
    smallRecord.size = static_cast<int8_t>(smallSize);
    const zFont* smallFont = objectFont(info, smallRecord, esc);
    if (!smallFont) return false;
    const int As = smallFont->metrics().ascent;
    const int raise = static_cast<int>(std::floor(0.13 * H + 0.5));
    const int lower = H - H / 3 - D;
    const int subDepth = static_cast<int>(std::ceil(0.6 * H));
    const int advance = H + L;

    qObjectFont copy = font;
    const zFont* selected = labelFont;
    int along = 0, lineTop = 0, runTop = 0;
    int greekShift = 0, greekNormal = 0, greekSmall = 0;
    bool fontChanged = false, faceChanged = false;
    if (box) {
        *box = qLabelBox{};
        box->bottom = H;
    }

    qLabelReader reader(text);
    qLabelToken t;
    while (reader.next(t)) {
        switch (t.code) {
            case qLabelCode::Run: {
                if (fontChanged) {
                    // A font that cannot be made keeps the one selected; the
                    // positions are handled all the same.
                    if (const zFont* f = objectFont(info, copy, esc)) selected = f;
                }
                if (faceChanged) {
                    if (copy.font == font.font) {
                        runTop -= greekShift;
                    } else {
                        const bool normal = copy.size == font.size;
                        int& cache = normal ? greekNormal : greekSmall;
                        if (cache == 0) greekShift = cache = (normal ? A : As) - selected->metrics().ascent;
                        runTop += greekShift;
                    }
                }
                fontChanged = faceChanged = false;
                const int w = runFn(selected, along, runTop, std::string_view(t.text, std::size_t(t.length)));
                along += w;
                if (box) {
                    box->right = std::max(box->right, along);
                    box->top = std::min(box->top, runTop);
                    box->bottom = std::max(box->bottom, runTop + selected->metrics().height);
                }
                break;
            }
            case qLabelCode::Bold:
            case qLabelCode::Italic:
            case qLabelCode::Underline: {
                const uint8_t bit = t.code == qLabelCode::Bold ? 1 : t.code == qLabelCode::Italic ? 2 : 4;
                copy.style = t.off ? uint8_t(copy.style & ~bit) : uint8_t(copy.style | bit);
                fontChanged = true;
                break;
            }
            case qLabelCode::Greek:
                copy.font = t.off ? font.font : int16_t(2);
                if (font.font != 2) faceChanged = fontChanged = true;
                break;
            case qLabelCode::Super:
                copy.size = static_cast<int8_t>(smallSize);
                runTop = lineTop - raise;
                greekShift = greekSmall;
                fontChanged = true;
                if (box) box->top = -raise;
                break;
            case qLabelCode::Sub:
                copy.size = static_cast<int8_t>(smallSize);
                runTop = lineTop + lower;
                greekShift = greekSmall;
                fontChanged = true;
                if (box) box->bottom = runTop + subDepth;
                break;
            case qLabelCode::Size:
                copy.size = font.size;
                if (t.off) {
                    runTop = lineTop;
                    greekShift = greekNormal;
                }
                fontChanged = true;
                break;
            case qLabelCode::Line:
                along = 0;
                lineTop += advance;
                runTop += advance;
                break;
            case qLabelCode::Up: {
                const int h = halfPoints(t.number, info.yScale);
                lineTop -= h;
                runTop -= h;
                break;
            }
            case qLabelCode::Down: {
                const int h = halfPoints(t.number, info.yScale);
                lineTop += h;
                runTop += h;
                break;
            }
            case qLabelCode::Other: break;
        }
    }
    return true;
}

}  // namespace

qLabelBox measureLabelText(const qDocInfo& info, const qObjectFont& font, int angle, const char* text) {
    const qObjectFontsHold fontsHeld;
    qLabelBox box;
    if (!text) text = "";
    const bool made = typeset(info, font, angle, text, &box, [](const zFont* f, int, int, std::string_view run) {
        return f->textWidth(run);
    });
    return made ? box : qLabelBox{};
}

void drawLabelText(const qDocInfo& info, zDisplay& display, const qObjectFont& font, int angle, const char* text,
                   int x, int y) {
    const qObjectFontsHold fontsHeld;
    if (!text) text = "";
    const int esc = layoutAngle(angle);
    // The font the caller had selected comes back at the end.
    const zFont* before = nullptr;
    bool selected = false;
    typeset(info, font, angle, text, nullptr, [&](const zFont* f, int along, int down, std::string_view run) {
        const zFont* previous = display.selectFont(f);
        if (!selected) {
            before = previous;
            selected = true;
        }
        int dx = x + along, dy = y + down;
        if (esc == 900) {
            dx = x + down;
            dy = y - along;
        } else if (esc == 2700) {
            dx = x - down;
            dy = y + along;
        }
        display.textOut(dx, dy, run);
        return f->textWidth(run);
    });
    if (selected) display.selectFont(before);
}
