// zFont over QRawFont: design metrics read once per face from the font's
// own tables (hmtx through Qt, OS/2 and hhea directly), scaled per size and
// rounded to integers, so that measuring never depends on a screen, a
// hinting engine or a printer.
#include "platform/qt/zfont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QtEndian>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/qwin1252.h"
#include "platform/qt/zqt_p.h"

namespace {

struct FaceAlias {
    const char* windowsName;
    const char* family;
};
// The faces documents name, and the metric-compatible families drawn.
const FaceAlias kAliases[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Symbol", "Standard Symbols PS"},
};

int readU16(const QByteArray& table, int offset) {
    if (table.size() < offset + 2) return 0;
    return qFromBigEndian<quint16>(table.constData() + offset);
}
int readS16(const QByteArray& table, int offset) {
    return static_cast<int16_t>(readU16(table, offset));
}

const zFontFace& faceFor(const QString& family, bool bold, bool italic, bool symbolHint) {
    // Kept for the life of the process and never destroyed: a face's raw
    // font releases its FreeType face through Qt's per-thread font data,
    // which the exit handlers may already have taken down when this map's
    // turn comes. Whether they had depended on what the process drew
    // first: a test program crashed after main returned, its tests passed.
    static auto& faces = *new std::map<std::tuple<QString, bool, bool>, std::unique_ptr<zFontFace>>;
    auto key = std::make_tuple(family, bold, italic);
    auto it = faces.find(key);
    if (it != faces.end()) return *it->second;

    auto face = std::make_unique<zFontFace>();
    QFont qf(family);
    qf.setPixelSize(64);
    qf.setWeight(bold ? QFont::Bold : QFont::Normal);
    qf.setItalic(italic);
    qf.setKerning(false);
    qf.setHintingPreference(QFont::PreferNoHinting);
    qf.setStyleStrategy(QFont::PreferOutline);
    QRawFont raw = QRawFont::fromFont(qf);
    if (raw.isValid()) {
        face->unitsPerEm = raw.unitsPerEm() > 0 ? raw.unitsPerEm() : 2048;
        raw.setPixelSize(face->unitsPerEm);
    }
    face->raw = raw;
    face->familyName = raw.isValid() ? raw.familyName() : family;

    const QByteArray os2 = raw.fontTable("OS/2");
    const QByteArray hhea = raw.fontTable("hhea");
    const QByteArray post = raw.fontTable("post");
    if (os2.size() >= 78) {
        face->winAscent = readU16(os2, 74);
        face->winDescent = readU16(os2, 76);
        face->avgCharWidth = readS16(os2, 2);
        const int familyClass = readS16(os2, 30) >> 8;
        face->family = familyClass == 8 ? zFF_SWISS : (familyClass >= 1 && familyClass <= 7 ? zFF_ROMAN : 0);
    } else if (raw.isValid()) {
        face->winAscent = static_cast<int>(std::lround(raw.ascent()));
        face->winDescent = static_cast<int>(std::lround(raw.descent()));
    }
    if (hhea.size() >= 36) {
        face->hheaAscender = readS16(hhea, 4);
        face->hheaDescender = readS16(hhea, 6);
        face->hheaLineGap = readS16(hhea, 8);
        face->maxAdvance = readU16(hhea, 10);
    }
    // isFixedPitch of the post table, else every advance equal.
    face->fixedPitch = post.size() >= 16 && qFromBigEndian<quint32>(post.constData() + 12) != 0;
    face->symbol = symbolHint;

    // Glyphs of the 256 bytes. A symbol face maps its byte codes directly
    // (its character map is in the symbol encoding); every other face maps
    // the byte's 1252 character.
    QString chars;
    chars.reserve(256);
    for (int b = 0; b < 256; ++b) {
        char32_t u = face->symbol ? static_cast<char32_t>(b) : qCp1252ToUnicode(static_cast<uint8_t>(b));
        chars.append(QChar(static_cast<char16_t>(u < 32 ? 32 : u)));
    }
    if (raw.isValid()) {
        int n = 256;
        raw.glyphIndexesForChars(chars.constData(), 256, face->glyph, &n);
        QPointF adv[256];
        raw.advancesForGlyphIndexes(face->glyph, adv, 256, QRawFont::UseDesignMetrics);
        for (int b = 0; b < 256; ++b) face->designAdvance[b] = adv[b].x();
    }
    if (face->maxAdvance == 0)
        for (double a : face->designAdvance) face->maxAdvance = std::max(face->maxAdvance, static_cast<int>(a));
    if (face->avgCharWidth == 0) face->avgCharWidth = static_cast<int>(face->designAdvance[static_cast<unsigned char>('x')]);
    if (!face->family) face->family = face->fixedPitch ? zFF_MODERN : 0;
    return *faces.emplace(key, std::move(face)).first->second;
}

int scaled(double design, double scale) { return static_cast<int>(std::lround(design * scale)); }

}  // namespace

std::string zFont::familyFor(const std::string& face) {
    for (const FaceAlias& a : kAliases)
        if (face == a.windowsName) return a.family;
    return face;
}

std::vector<zFontDesc> zFont::enumerate(const std::string& face) {
    zEnsureApplication();
    const QString family = QString::fromStdString(familyFor(face));
    if (!QFontDatabase::hasFamily(family)) return {};
    const zFontFace& f = faceFor(family, false, false, face == "Symbol");
    zFontDesc d;
    d.face = face;
    d.pitchAndFamily = static_cast<uint8_t>((f.fixedPitch ? zFIXED_PITCH : zVARIABLE_PITCH) | f.family);
    d.charSet = f.symbol ? zSYMBOL_CHARSET : zANSI_CHARSET;
    return {d};
}

zFont::zFont(const std::string& face, int height, int weight, bool italic, bool underline, int escapement,
             uint8_t charSet, uint8_t pitchAndFamily)
    : impl_(std::make_unique<Impl>()) {
    zEnsureApplication();
    Impl& m = *impl_;
    m.face = face;
    m.height = height;
    m.weight = weight <= 0 ? zFW_NORMAL : weight;
    m.italic = italic;
    m.underline = underline;
    m.escapement = escapement;
    m.charSet = charSet;
    m.pitchAndFamily = pitchAndFamily;
    const bool symbol = charSet == zSYMBOL_CHARSET || face == "Symbol";
    m.fontFace = &faceFor(QString::fromStdString(familyFor(face)), m.weight >= 600, italic, symbol);
    const zFontFace& f = *m.fontFace;

    const int cell = f.winAscent + f.winDescent;
    if (height < 0) m.pixelSize = -height;
    else if (height > 0) m.pixelSize = cell > 0 ? std::max(1, scaled(height * f.unitsPerEm, 1.0 / cell)) : height;
    else m.pixelSize = 16;
    const double scale = m.pixelSize / f.unitsPerEm;

    for (int b = 0; b < 256; ++b) m.advance[b] = scaled(f.designAdvance[b], scale);
    zTextMetrics& t = m.metrics;
    t.ascent = scaled(f.winAscent, scale);
    t.descent = scaled(f.winDescent, scale);
    t.height = t.ascent + t.descent;
    t.internalLeading = std::max(0, t.height - m.pixelSize);
    // The gap between lines as Windows derives it from the hhea line gap.
    const int gap = f.hheaLineGap - ((f.winAscent + f.winDescent) - (f.hheaAscender - f.hheaDescender));
    t.externalLeading = gap > 0 ? scaled(gap, scale) : 0;
    t.aveCharWidth = scaled(f.avgCharWidth, scale);
    t.maxCharWidth = scaled(f.maxAdvance, scale);
    t.overhang = 0;
    t.weight = m.weight;
    t.italic = italic;
    t.underline = underline;
    t.pitchAndFamily = static_cast<uint8_t>((f.fixedPitch ? zFIXED_PITCH : zVARIABLE_PITCH) | f.family);
    t.charSet = f.symbol ? zSYMBOL_CHARSET : zANSI_CHARSET;
}

zFont::~zFont() = default;

const std::string& zFont::faceName() const { return impl_->face; }
std::string zFont::familyName() const { return impl_->fontFace->familyName.toStdString(); }
int zFont::height() const { return impl_->height; }
int zFont::pixelSize() const { return impl_->pixelSize; }
int zFont::weight() const { return impl_->weight; }
bool zFont::italic() const { return impl_->italic; }
bool zFont::underline() const { return impl_->underline; }
int zFont::escapement() const { return impl_->escapement; }
uint8_t zFont::charSet() const { return impl_->metrics.charSet; }
bool zFont::isSymbol() const { return impl_->fontFace->symbol; }
bool zFont::isFixedPitch() const { return impl_->fontFace->fixedPitch; }
int zFont::advance(uint8_t byte) const { return impl_->advance[byte]; }
zRect zFont::inkBox(uint8_t byte) const {
    const zFontFace& f = *impl_->fontFace;
    if (!f.raw.isValid() || !f.glyph[byte]) return {};
    // The face's raw font is sized at one font unit a pixel, with y from
    // the baseline; cells start the ascent above it.
    const QRectF ink = f.raw.boundingRect(f.glyph[byte]);
    if (ink.isEmpty()) return {};
    const double scale = impl_->pixelSize / f.unitsPerEm;
    const int ascent = impl_->metrics.ascent;
    return {static_cast<int>(std::floor(ink.left() * scale)), ascent + static_cast<int>(std::floor(ink.top() * scale)),
            static_cast<int>(std::ceil(ink.right() * scale)), ascent + static_cast<int>(std::ceil(ink.bottom() * scale))};
}
const zTextMetrics& zFont::metrics() const { return impl_->metrics; }

int zFont::textWidth(std::string_view text) const {
    int w = 0;
    for (unsigned char c : text) w += impl_->advance[c];
    return w;
}

std::unique_ptr<zFont> zFont::desktopUi(int points) {
    zEnsureApplication();
    QFont f = QApplication::font();
    f.setPointSize(points);
    const QFontInfo info(f);
    const int px = info.pixelSize() > 0 ? info.pixelSize() : (points * 96 + 36) / 72;
    return std::make_unique<zFont>(info.family().toStdString(), -px, zFW_NORMAL, false, false, 0, zANSI_CHARSET,
                                   zVARIABLE_PITCH | zFF_SWISS);
}

std::unique_ptr<zFont> zFont::desktopFixed() {
    zEnsureApplication();
    const QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFontInfo info(f);
    // The family actually drawn, at the pixel size the desktop asks for.
    const int px = info.pixelSize() > 0 ? info.pixelSize() : 13;
    return std::make_unique<zFont>(info.family().toStdString(), -px, zFW_NORMAL, false, false, 0, zANSI_CHARSET,
                                   zFIXED_PITCH | zFF_MODERN);
}
