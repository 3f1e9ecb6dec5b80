// Text at the toolkit's boundary: our bytes (1252, or UTF-8 in captions)
// to and from Qt's UTF-16.
#include "platform/qwin1252.h"
#include "platform/qt/zqt_p.h"

QString zToQString(std::string_view text) {
    QString s;
    s.resize(static_cast<qsizetype>(text.size()));
    QChar* out = s.data();
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = QChar(static_cast<char16_t>(qCp1252ToUnicode(static_cast<uint8_t>(text[i]))));
    return s;
}

std::string zFromQString(const QString& text, int* missing, char replacement) {
    // Written in place: a pasted text may be a hundred million characters,
    // most of them ASCII, which is the same in both.
    std::string out(static_cast<std::size_t>(text.size()), '\0');
    char* o = out.data();
    std::size_t n = 0;
    int lost = 0;
    const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0, end = text.size(); i < end; ++i) {
        const char16_t u = in[i];
        if (u < 0x80) {
            o[n++] = static_cast<char>(u);
            continue;
        }
        const QChar c(u);
        if (c.isLowSurrogate()) continue;  // counted with its high half
        uint8_t b;
        if (!c.isSurrogate() && qUnicodeToCp1252(u, b)) {
            o[n++] = static_cast<char>(b);
        } else {
            ++lost;
            if (replacement) o[n++] = replacement;
        }
    }
    out.resize(n);
    if (missing) *missing = lost;
    return out;
}

QString zDisplayText(std::string_view text) {
    const std::string utf8 = qDisplayTextToUtf8(text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
