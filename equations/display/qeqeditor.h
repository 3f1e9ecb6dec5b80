// qEqEditor: the application's one equation service. It owns the template
// registry, a cache of big-symbol metrics for screens and one for printers,
// and a font cache for each; writers select their fonts through it. The
// shell makes it at start-up (it becomes current()) and destroys it at exit.
#pragma once

#include <cstdint>
#include <memory>

#include "equations/qeqsizetables.h"

class qEqTemplates;
class qFontServer;
class zFont;

class qEqEditor {
public:
    // Builds both font caches (bound to the application's font list), the
    // registry and both size tables (empty); becomes current().
    qEqEditor();
    ~qEqEditor();
    qEqEditor(const qEqEditor&) = delete;
    qEqEditor& operator=(const qEqEditor&) = delete;

    // The service writers use; null when none exists.
    static qEqEditor* current();

    // 1 when the registry exists and holds its table of templates.
    int isReady() const;
    qEqTemplates* templates() const { return templates_.get(); }

    // The cached table into sizes when it exists and has sizes.key: 1;
    // else 0 and sizes unchanged.
    int getScreenSizes(qEqSizeTables& sizes) const;
    int getPrinterSizes(qEqSizeTables& sizes) const;
    // sizes into the cache when it exists and holds another key.
    void putScreenSizes(const qEqSizeTables& sizes);
    void putPrinterSizes(const qEqSizeTables& sizes);

    // A font of the screen (printer) cache for an application font-list
    // index, a pixel size and a style byte (clear bits 5, 3, 1: bold,
    // italic, underline); null when it cannot be had. The cache keeps it.
    zFont* screenFont(int faceIndex, int size, uint8_t style);
    zFont* printerFont(int faceIndex, int size, uint8_t style);
    // Binds both caches again to the application's font list: after the
    // list changed each cached font finds its face at its new place.
    void refreshFonts();

    qFontServer& screenFonts() { return *screenFonts_; }
    qFontServer& printerFonts() { return *printerFonts_; }

private:
    std::unique_ptr<qEqTemplates> templates_;
    std::unique_ptr<qEqSizeTables> screenSizes_;
    std::unique_ptr<qEqSizeTables> printerSizes_;
    std::unique_ptr<qFontServer> screenFonts_;
    std::unique_ptr<qFontServer> printerFonts_;
};
