// The views' font cache: a short list searched linearly (a handful of fonts
// per document: the label, tick-label and legend fonts, their small sizes
// and the Symbol face), so a hit costs a few comparisons.
#include "objects/window/qobjectfonts.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/qt/zdisplay.h"
#include "platform/qt/zfont.h"

namespace {

struct CachedFont {
    std::string face;
    int pixels = 0;
    uint8_t style = 0;
    int escapement = 0;
    std::unique_ptr<zFont> font;
};

constexpr std::size_t kMostFonts = 48;

std::vector<CachedFont>& cache() {
    static std::vector<CachedFont> fonts;
    return fonts;
}
long g_made = 0;
int g_holds = 0;

}  // namespace

const zFont* objectFont(const qDocInfo& info, const qObjectFont& font, int escapement) {
    const int index = font.font < 0 ? 0 : font.font;
    const std::string& face = info.fontTable.item(index).name;
    const int pixels = qDocInfo::pointsToPixels(font.size, info.yScale);
    const uint8_t style = font.style & 7;
    for (CachedFont& c : cache())
        if (c.pixels == pixels && c.style == style && c.escapement == escapement && c.face == face)
            return c.font.get();
    // As createFont makes it.
    std::unique_ptr<zFont> made(new (std::nothrow) zFont(face, -pixels, (style & 1) ? zFW_BOLD : zFW_NORMAL,
                                                         (style & 2) != 0, (style & 4) != 0, escapement));
    if (!made) return nullptr;
    ++g_made;
    cache().push_back(CachedFont{face, pixels, style, escapement, std::move(made)});
    return cache().back().font.get();
}

qObjectFontsHold::qObjectFontsHold() {
    if (g_holds++ == 0 && cache().size() > kMostFonts) cache().clear();
}

qObjectFontsHold::~qObjectFontsHold() { --g_holds; }

std::size_t objectFontsCached() { return cache().size(); }

long objectFontsMade() { return g_made; }

zDisplay* measuringDisplayOf(const qDocInfo& info) {
    zDisplay* d = info.currentDisplay;
    if (d && d->kind() == zDisplayKind::Record) return info.screenDisplay;
    return d ? d : info.screenDisplay;
}

bool drawsOnScreen(const qDocInfo& info) {
    return info.currentDisplay && info.currentDisplay->kind() == zDisplayKind::Window;
}
