// What the equation dialog's benchmarks share: a writer opened on a record
// of the test document, the caret put in the middle of the equation, a
// dialog run on a writer with the work done while it runs, and the
// dialog grown until its pane is a given size.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "equations/display/qeqeditor.h"
#include "equations/panes/qeqdialog.h"
#include "equations/panes/qeqpane.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zdisplay.h"
#include "tests/equations_display/eqdisplay_helpers.h"

// Qt after the document model: its qRgb function would hide the model's
// colour record.
#include <QTimer>

namespace eqbench {

inline double since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

inline std::unique_ptr<qEqWriter> writerOn(eqdisp::EqDoc& doc, const std::vector<uint8_t>& record, int zoom) {
    qTape tape;
    tape.writeBytes(record.data(), uint32_t(record.size()));
    auto w = std::make_unique<qEqWriter>(tape, doc.service->templates(), &doc.info);
    if (!w->isValid()) std::abort();
    w->zoom = uint8_t(zoom);
    return w;
}

// The writer measures and paints on display, as the peers of the pane's
// timings do.
inline void measureAndPaintOn(qEqWriter& w, zDisplay& display) {
    w.measureDisplay = w.paintDisplay = &display;
    w.xPixelsPerMm = display.logPixelsX() / 25.4;
    w.yPixelsPerMm = display.logPixelsY() / 25.4;
    w.buildSymbolMetrics();
}

// The caret to the middle of an equation of `positions` positions.
inline void caretToMiddle(qEqWriter& w, int positions) {
    w.caret = int16_t(positions / 2);
    w.tree->locate(w, positions / 2);
}

// Runs a dialog on the writer with the work done while it runs; the dialog
// is cancelled after it.
inline void inDialog(qEqWriter& w, const std::function<void(qEqDialog&)>& work) {
    QTimer::singleShot(0, [&] {
        qEqDialog* d = qEqDialog::running();
        if (!d) std::abort();
        work(*d);
        d->endDialog(zIDCANCEL);
    });
    qEqDialog dialog(nullptr, w);
}

// The dialog grows by what its pane lacks of width x height.
inline void sizePane(qEqDialog& d, int width, int height) {
    const zRect c = d.pane()->clientRect();
    const zRect f = d.frameRect();
    d.moveFrame(f.left, f.top, f.width() + width - c.width(), f.height() + height - c.height());
    zApp::instance().processEvents();
}

}  // namespace eqbench
