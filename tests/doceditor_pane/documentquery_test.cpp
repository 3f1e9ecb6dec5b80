// The compiler asking a program's documents whether they show a variable:
// the document editor's panes put the question to the object table once
// they are installed; without them no document shows anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/qcharsource.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "compiler/qparser.h"
#include "docpane/qdocpane.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qdocinfo.h"
#include "tests/docmodel_objects/boxobject.h"

namespace {

std::vector<std::string> compileNotices(const qObjectList& table) {
    qStringCharSource source("kept = 1\nlost = 2\n");
    qMessageLog log;
    qParser p(&source, &log, &table, nullptr, nullptr, 0);
    compileModule(p);
    std::vector<std::string> lines;
    for (const auto& e : log.entries()) lines.push_back(e.text);
    return lines;
}

TEST(DocumentQuery, TheCompilerAsksTheObjectTableThroughTheEditorPanes) {
    ASSERT_TRUE(registerObjectKind<qBoxObject>(qBoxObject::letter));
    qDocInfo info;
    qObjectList table{&info};
    table.add(new qBoxObject(&info));
    dynamic_cast<qBoxObject*>(table.objectAt(0))->usedVariable = ":kept";

    installDocumentEditorPanes();
    EXPECT_EQ(compileNotices(table), (std::vector<std::string>{"Main - Notice (line 2): 'lost' is not used"}));
    uninstallDocumentEditorPanes();
    EXPECT_EQ(compileNotices(table), (std::vector<std::string>{"Main - Notice (line 1): 'kept' is not used",
                                                               "Main - Notice (line 2): 'lost' is not used"}));
}

}  // namespace
