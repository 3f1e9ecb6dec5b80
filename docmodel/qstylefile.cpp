#include "docmodel/qstylefile.h"

#include <algorithm>

#include "docmodel/qcolortable.h"
#include "docmodel/qfonttable.h"
#include "docmodel/qstyletable.h"
#include "foundation/qsavefile.h"
#include "foundation/qstream.h"

namespace {
uint8_t clampIndex(int i) { return uint8_t(i < 0 ? 0 : (i > 223 ? 223 : i)); }

// The document font that stands for the file's item.
int mapFont(const qFontItem& item, qFontTable& fonts) {
    if (item.listIndex < 0 && !item.name.empty()) {
        // Not installed here: the face is known by its name alone. Looking it
        // up by list index would match any other missing face.
        int i = fonts.findByName(item.name);
        return i >= 0 ? i : fonts.findOrAdd(item.name, item.listIndex);
    }
    int i = fonts.findByFontIndex(item.listIndex);
    return i >= 0 ? i : fonts.findOrAdd(item.name, item.listIndex);
}
}  // namespace

int readStyleFile(qStyleTable& styles, const std::string& path, qFontTable& fonts, qColorTable& colors) {
    qFileStream f(path, 'r');
    if (f.failed()) return 0;
    qFontTable fileFonts;
    qColorTable fileColors;
    int fromFile = 0;
    if (!fileFonts.read(f) || !fileColors.read(f) || !styles.read(f, &fromFile)) return 0;
    f.close();
    fileFonts.resolveFontIndexes();
    // Styles the file does not hold are copies of the table's default
    // style, which already names the document's own fonts and colours;
    // only the file's styles are mapped, and what they leave to inherit
    // comes from the default style, so that no style keeps an inherit
    // value (a size of 223 points, an alignment of 255).
    int n = styles.styles ? std::min<int>(fromFile, styles.count) : 0;
    for (int i = 0; i < n; ++i) {
        qCharAttr& c = styles.styles[i].chars;
        c.fontIndex = clampIndex(mapFont(fileFonts.item(c.fontIndex), fonts));
        const qColorEntry& e = fileColors.entry(c.colorIndex);
        int ci = colors.find(e.red, e.green, e.blue);
        if (ci < 0) ci = colors.findOrAdd(qRgb{e.red, e.green, e.blue, e.spare});
        c.colorIndex = clampIndex(ci);
        styles.styles[i].resolve(styles.defaultStyle);
    }
    return 1;
}

int writeStyleFile(const qStyleTable& styles, const std::string& path, const qFontTable& fonts,
                   const qColorTable& colors, qSaveFailure* failure) {
    // The one save protocol: the new file is written beside the target and
    // renamed over it, so a failed save leaves the old style file as it was.
    const auto write = [&](qFileStream& f) {
        return fonts.write(f) && colors.write(f) && styles.write(f) && !f.failed();
    };
    return qSaveThroughTemp(qSiblingSaveNames(path), write, nullptr, failure);
}
