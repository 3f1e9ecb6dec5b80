// The real measuring pair of a document: the measuring display through the
// document's font cache, the current display through its plain selection.
#include "docmodel/lines/qlinedevice.h"

#include <string_view>

#include "docmodel/qdocinfo.h"
#include "platform/qt/zdisplay.h"

namespace {

std::string_view view(const uint8_t* text, int n) {
    return n > 0 ? std::string_view(reinterpret_cast<const char*>(text), std::size_t(n)) : std::string_view();
}

class qPrinterSide : public qLineDevice {
public:
    qDocInfo* info = nullptr;
    int select(int fontIndex, int points, uint8_t style) override {
        return info->selectFontCached(fontIndex, points, style);
    }
    int extent(const uint8_t* text, int n) override {
        return info->printerDisplay ? info->printerDisplay->textExtent(view(text, n)).cx : 0;
    }
    const zTextMetrics* metrics() override {
        return info->printerDisplay ? &info->printerDisplay->textMetrics() : nullptr;
    }
};

class qDisplaySide : public qLineDevice {
public:
    qDocInfo* info = nullptr;
    zDisplay* display() const { return info->currentDisplay ? info->currentDisplay : info->screenDisplay; }
    int select(int fontIndex, int points, uint8_t style) override {
        return info->selectFont(fontIndex, points, style);
    }
    int extent(const uint8_t* text, int n) override {
        zDisplay* d = display();
        return d ? d->textExtent(view(text, n)).cx : 0;
    }
    const zTextMetrics* metrics() override {
        zDisplay* d = display();
        return d ? &d->textMetrics() : nullptr;
    }
};

class qDocLineDevices : public qLineDevices {
public:
    qPrinterSide p;
    qDisplaySide d;
    void bind(qDocInfo* info) { p.info = d.info = info; }
    qLineDevice& printer() override { return p; }
    qLineDevice& display() override { return d; }
    int printerFellBack() override {
        // The measuring display keeps no font index of its own: the
        // document's font cache always finds a face, so only a selection
        // that fell back to the default font on the current display counts.
        return p.info->curFontIndex < 0 && p.info->measureDisplay == nullptr;
    }
    zDisplay* drawDisplay() override { return d.display(); }
};

}  // namespace

qLineDevices& lineDevicesOf(qDocInfo& info) {
    if (info.lineDevices) return *info.lineDevices;
    // Everything runs on the one interface thread and a pair holds nothing
    // but the document it is bound to, so one pair serves every document.
    static qDocLineDevices devices;
    devices.bind(&info);
    return devices;
}

qDisplayClass displayClassOf(const zDisplay* display) {
    if (!display) return qDisplayClass::Window;
    switch (display->kind()) {
        case zDisplayKind::Window:
        case zDisplayKind::Bitmap: return qDisplayClass::Window;
        case zDisplayKind::Record: return qDisplayClass::Metafile;
        default: return qDisplayClass::Printer;
    }
}
