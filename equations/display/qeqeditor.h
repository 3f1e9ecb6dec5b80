// qEqEditor: the application's one equation service. It owns the template
// registry, a cache of big-symbol metrics for screens and one for printers,
// and a font cache for each; writers select their fonts through it. The
// shell makes it at start-up (eqStartService; it becomes current()) and
// destroys it at exit (eqStopService).
//
// Its jobs take an equation record on a tape and the document holding it,
// build a writer for the one job, do the job and destroy the writer. A
// record that fails its check, or a service that is not ready, leaves
// every output (and the record) as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "equations/qeqsizetables.h"

class qDocInfo;
class qEqTemplates;
class qEqWriter;
class qFontServer;
class qFontTable;
class qTape;
class zDisplay;
class zFont;
class zWindow;

// Runs the equation dialog modally on a parent window for one writer and
// answers 1 when the user chose OK. The panes library installs the real
// dialog; tests install a stand-in that edits the writer.
using qEqDialogRunner = std::function<int(zWindow* parent, qEqWriter& writer)>;

// The extents of an equation laid out for a document, in device pixels:
// on the printer and on the screen; the document size used (points) and
// the inherit flag.
struct qEqDocExtents {
    int printerWidth = 0, printerHeight = 0, printerBaseline = 0;
    int screenWidth = 0, screenHeight = 0, screenBaseline = 0;
    int docSize = 0;
    int inherit = 0;
};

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
    // Tables built before for other keys, a few per kind of display (the
    // printer's or the screen's, as above): a document whose equations
    // inherit sizes that alternate (10- and 12-point text) then builds each
    // size's table once instead of at every change of size. find: the kept
    // table of sizes.key into sizes, 1; else 0. keep: sizes kept, the
    // oldest of a full set making room.
    int findBuiltSizes(bool printer, qEqSizeTables& sizes) const;
    void keepBuiltSizes(bool printer, const qEqSizeTables& sizes);

    // A font of the screen (printer) cache for an application font-list
    // index, a pixel size and a style byte (clear bits 5, 3, 1: bold,
    // italic, underline); null when it cannot be had. The cache keeps it.
    zFont* screenFont(int faceIndex, int size, uint8_t style);
    zFont* printerFont(int faceIndex, int size, uint8_t style);
    // Binds both caches again to the application's font list: after the
    // list changed each cached font finds its face at its new place.
    void refreshFonts();

    // ---- jobs on one equation of a document ----
    // Marks in the document's font table the fonts the equation uses.
    void markFonts(const qTape& record, qDocInfo* doc);
    // Rewrites the record with its font numbers moved from the entries of
    // oldTable to the entries of newTable holding the same fonts.
    void remapFonts(qTape& record, qDocInfo* doc, const qFontTable& newTable, const qFontTable& oldTable);
    // Lays the equation out for the document: its size follows the
    // document's last font size when it inherits (the record is rewritten
    // when that changed the size), then both extents. 1 when done.
    int layoutInDisplay(qTape& record, qDocInfo* doc, qEqDocExtents& out);
    // Edits the equation in the dialog: a document size above 0 becomes the
    // writer's document size (and its base size when it inherits). On OK
    // the record is rewritten and laid out into out: 1. 0 when cancelled,
    // when the record is unusable or when no dialog runner is installed;
    // the record is then left as it was.
    int edit(zWindow* parent, qTape& record, qDocInfo* doc, qEqDocExtents& out, int& docSize);
    // The dialog runner edit uses (empty: none).
    static void setDialogRunner(qEqDialogRunner runner);
    static const qEqDialogRunner& dialogRunner();

    // Extents at the document's current resolution; 0 when the equation is
    // unusable.
    int measure(const qTape& record, qDocInfo* doc, int& width, int& height, int& baseline);
    // Paints into the document's current display centred in its window
    // extent (pictures), whatever (x, y) is.
    void paint(const qTape& record, qDocInfo* doc, int x, int y);
    // Paints into display with the top-left corner at (x, y).
    void paintOn(const qTape& record, qDocInfo* doc, zDisplay* display, int x, int y);

    qFontServer& screenFonts() { return *screenFonts_; }
    qFontServer& printerFonts() { return *printerFonts_; }

private:
    std::unique_ptr<qEqTemplates> templates_;
    std::unique_ptr<qEqSizeTables> screenSizes_;
    std::unique_ptr<qEqSizeTables> printerSizes_;
    std::unique_ptr<qFontServer> screenFonts_;
    std::unique_ptr<qFontServer> printerFonts_;
    static constexpr int kBuiltSizes = 8;
    struct BuiltSizes {
        qEqSizeTables tables[kBuiltSizes];
        int count = 0, next = 0;
    };
    BuiltSizes builtScreen_, builtPrinter_;
};

// The bit of the shell's code of missing global objects that stands for
// the equation service.
inline constexpr int EQ_SERVICE_MISSING = 0x010;

// Start-up of the equation service, for the shell's making of its global
// objects: makes the service (the one current()) and binds its fonts to
// the application's font list; 0, or EQ_SERVICE_MISSING when it could not
// be made or is not ready (the shell then stops starting). The shell calls
// refreshFonts again when the system's fonts change.
int eqStartService();
// Destroys the service made by eqStartService (at exit).
void eqStopService();
