// What the equation dialog's tests share: the application made before
// anything else, a document to hold templates and fonts, the equation
// editor's built-in options for each test, a writer on a record, and the
// dialog run modally with a script done once its loop runs; the beeps
// and the writer's characters.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "equations/panes/qeqdialog.h"
#include "equations/qeqeditorenv.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"
#include "platform/qt/zapp.h"
#include "platform/qui.h"
#include "tests/equations_display/eqdisplay_helpers.h"

// Qt after the document model: its qRgb function would hide the model's
// colour record.
#include <QTest>
#include <QTimer>

namespace eqdlgtest {

struct AppFirst {
    AppFirst() { zApp::instance(); }
};

class EqDialogFixture : public AppFirst, public ::testing::Test {
protected:
    qHeadlessUI ui{nullptr};
    qUIScope uiScope{ui};
    eqdisp::EqDoc doc;
    // The editing commands write the equation editor's options (the
    // defaults of new equations): each test starts from the built-in ones.
    qEqEditorOptions savedOptions = eqEditorEnv().options;
    void SetUp() override { eqEditorEnv().options = qEqEditorOptions(); }
    void TearDown() override { eqEditorEnv().options = savedOptions; }

    static int beeps() { return zApp::instance().beepCount(); }
    // The writer's characters, one byte each.
    static std::string chars(qEqWriter& w) {
        std::string s;
        for (int p = 0; p < w.textLength(); ++p) s += char(w.charAtPos(p));
        return s;
    }

    // A full writer on a record (empty: the empty equation), as the
    // service's edit builds it.
    std::unique_ptr<qEqWriter> writerOn(const std::vector<uint8_t>& record = {}) {
        qTape tape;
        if (!record.empty()) tape.writeBytes(record.data(), int(record.size()));
        return std::make_unique<qEqWriter>(tape, doc.service->templates(), &doc.info);
    }

    // Runs the dialog on the writer with the script done once its loop
    // runs; a script that leaves it open ends it (as Cancel without the
    // question). Answers accepted().
    int run(qEqWriter& w, const std::function<void(qEqDialog&)>& script) {
        QTimer::singleShot(0, [&] {
            qEqDialog* d = qEqDialog::running();
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowActive(d->widget()));
            script(*d);
            if (qEqDialog::running() == d && d->isRunning()) d->endDialog(zIDCANCEL);
        });
        qEqDialog dlg(nullptr, w);
        return dlg.accepted();
    }
};

}  // namespace eqdlgtest
