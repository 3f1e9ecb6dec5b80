// The equation service: readiness with and without its registry, the
// registry's table, the size-table caches' keys, and its font caches
// following the application's font list.
#include <gtest/gtest.h>

#include <string>

#include "equations/display/qeqtemplates.h"
#include "tests/equations_display/eqdisplay_helpers.h"

namespace {

using eqdisp::EqDoc;

TEST(EqService, ReadyOnlyWithTheRegistrysTable) {
    EqDoc doc;
    EXPECT_EQ(doc.service->isReady(), 1);
    EXPECT_EQ(qEqEditor::current(), doc.service.get());
    ASSERT_NE(doc.service->templates(), nullptr);
    for (int code = 0; code < EQT_COUNT; ++code) {
        const qEqTemplateEntry* e = doc.service->templates()->entry(code);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->code, code);
        EXPECT_EQ(e->info, &qEqTemplateInfoOf(code));
    }
    EXPECT_EQ(doc.service->templates()->entry(EQT_COUNT), nullptr);
    EXPECT_EQ(doc.service->templates()->entry(-1), nullptr);

    qEqTemplates::failNextTableAllocation();
    qEqEditor failed;
    EXPECT_EQ(failed.isReady(), 0);
    EXPECT_EQ(failed.templates()->entry(0), nullptr);
    // The fault is spent: the next service is ready.
    qEqEditor next;
    EXPECT_EQ(next.isReady(), 1);
}

TEST(EqService, SizeTablesAreServedForTheirKeyAndReplacedByAnother) {
    EqDoc doc;
    qEqSizeTables probe;
    probe.key = 0;
    // A new table is all zero: key 0 is served as the empty table.
    EXPECT_EQ(doc.service->getScreenSizes(probe), 1);
    qEqSizeTables made;
    made.key = 150;
    made.axis[1] = -7;
    made.boxes[3][2][1] = -40;
    doc.service->putPrinterSizes(made);
    probe = qEqSizeTables();
    probe.key = 150;
    EXPECT_EQ(doc.service->getScreenSizes(probe), 0);
    EXPECT_EQ(probe.axis[1], 0);
    ASSERT_EQ(doc.service->getPrinterSizes(probe), 1);
    EXPECT_EQ(probe.axis[1], -7);
    EXPECT_EQ(probe.boxes[3][2][1], -40);
    // Putting a table of the same key changes nothing.
    made.axis[1] = -9;
    doc.service->putPrinterSizes(made);
    doc.service->getPrinterSizes(probe);
    EXPECT_EQ(probe.axis[1], -7);
}

TEST(EqService, RefreshFontsFindsAMovedFaceAgain) {
    EqDoc doc;
    const int times = g_fontComboBox.findExact("Times New Roman");
    ASSERT_GE(times, 0);
    zFont* font = doc.service->screenFont(times, 20, 0xEA);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->faceName(), "Times New Roman");
    const long made = doc.service->screenFonts().fontsMade();
    // Another face comes first: Times New Roman moves one place on.
    g_fontComboBox.faces.insert(g_fontComboBox.faces.begin(), "Courier New");
    doc.service->refreshFonts();
    EXPECT_EQ(doc.service->screenFont(times + 1, 20, 0xEA), font);
    EXPECT_EQ(doc.service->screenFonts().fontsMade(), made);
    // The old place now names another face: a new font of that face.
    zFont* other = doc.service->screenFont(times, 20, 0xEA);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->faceName(), "Times New Roman");
    // The printer cache follows the list too.
    EXPECT_EQ(doc.service->printerFont(times + 1, 20, 0xEA)->faceName(), "Times New Roman");
}

}  // namespace
