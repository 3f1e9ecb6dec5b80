// zClipboard over QClipboard and QMimeData.
#include "platform/qt/zclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/qwin1252.h"
#include "platform/qt/zqt_p.h"

namespace {

QClipboard* board() {
    zEnsureApplication();
    return QGuiApplication::clipboard();
}

std::string exportLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

std::string importLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace

bool zClipboard::set(const zClipboardData& data) {
    QClipboard* cb = board();
    if (!cb) return false;
    auto* mime = new QMimeData;
    for (const auto& [format, bytes] : data.formats())
        mime->setData(QString::fromStdString(format), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (data.hasText()) mime->setText(zToQString(exportLineEnds(data.text())));
    cb->setMimeData(mime);
    return true;
}

bool zClipboard::setText(std::string_view cp1252) {
    zClipboardData d;
    d.setText(std::string(cp1252));
    return set(d);
}

void zClipboard::clear() {
    if (QClipboard* cb = board()) cb->clear();
}

bool zClipboard::hasFormat(const std::string& format) {
    QClipboard* cb = board();
    const QMimeData* m = cb ? cb->mimeData() : nullptr;
    return m && m->hasFormat(QString::fromStdString(format));
}

bool zClipboard::hasText() {
    QClipboard* cb = board();
    const QMimeData* m = cb ? cb->mimeData() : nullptr;
    return m && m->hasText();
}

std::string zClipboard::privateData(const std::string& format) {
    QClipboard* cb = board();
    const QMimeData* m = cb ? cb->mimeData() : nullptr;
    if (!m) return {};
    const QByteArray b = m->data(QString::fromStdString(format));
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

std::string zClipboard::text() {
    QClipboard* cb = board();
    if (!cb) return {};
    return importLineEnds(zFromQString(cb->text(), nullptr, '?'));
}
