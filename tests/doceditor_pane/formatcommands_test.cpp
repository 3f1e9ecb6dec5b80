// The five Format commands with dialogs from the Format menu of the frame
// of apps/tavoret, on a real document pane, offscreen: each dialog opens on
// the selection's state, its OK changes the document as one undo step (one
// Undo gives the document back byte for byte) and its Cancel changes
// nothing. Also: differing indents left alone, the subscript distance kept
// for typing, a double click in the Style dialog, Define Styles with the
// nested Character dialog, Load then Cancel, and the commands refused with
// a beep while the document is read-only.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "doceditor/editor/qdocoptions.h"
#include "doceditor/editor/qformatchardlg.h"
#include "doceditor/editor/qformatpagedlg.h"
#include "doceditor/editor/qformatparadlg.h"
#include "doceditor/editor/qstyledlgs.h"
#include "docpane/qdocpane.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qstylefile.h"
#include "foundation/qstream.h"
#include "program/panes/qprogcommands.h"
#include "tests/doceditor_pane/docpanes_installed.h"
#include "tests/program_panes/framefixture.h"
#include "tests/common/docbody.h"
#include "tests/doceditor_pane/docpane_text.h"
#include "tests/common/dialogtest.h"
#include "tests/common/uirequests.h"

// Qt's own last: its qRgb function would hide the colour record.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

namespace {

struct FormatFrame : DocPanesInstalled, FrameFixture {
    qProgram* p = nullptr;
    qDocPane* report = nullptr;

    FormatFrame() {
        p = frame->newProgram();
        EXPECT_NE(p, nullptr);
        if (!p) return;
        report = static_cast<qDocPane*>(p->report);
        // Lengths in centimetres.
        report->setInches(0);
        p->onDocumentTabSelected(0);
        tavSettle();
        p->focusPane(report);
        tavSettle();
        runIdle();
    }
    void runIdle(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        DocPaneText::runIdle(report, file, line);
    }
    void setBody(const std::vector<std::string>& paras, const char* file = __builtin_FILE(),
                 int line = __builtin_LINE()) {
        DocPaneText::setBody(report, paras, file, line);
    }
    void caretAt(int para, int chr) {
        DocPaneText::caretAt(report, para, chr);
        report->syncFormatState(1);
        runIdle();
    }
    void select(int sp, int sc, int ep, int ec) {
        caretAt(sp, sc);
        report->caretInfo.caretPara = report->bodyStart() + ep;
        report->caretInfo.caretChar = ec;
        report->caretInfo.caretLine = -1;
        report->relocateCaret();
        report->setMovingEnd();
        report->updateSelection();
        report->syncFormatState(1);
        runIdle();
    }
    qParaSpec& spec(int i) { return *report->paraSpec(report->bodyStart() + i); }
    // The document as a save writes it.
    std::string record() {
        const std::string path = tavTmpPath("format_commands.rec");
        {
            qFileStream s(path, 'w');
            EXPECT_EQ(report->writeDocumentFile(s), 1);
        }
        std::string b;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            for (int c; (c = std::fgetc(f)) != EOF;) b.push_back(char(c));
            std::fclose(f);
        }
        return b;
    }
    // Chooses the Format menu's item; act runs on the dialog it opens, once
    // it shows (a dialog that never shows fails the test at the caller's
    // line, and act gets it all the same, or null when none came up).
    void choose(int command, std::function<void(QWidget*)> act, const char* file = __builtin_FILE(),
                int line = __builtin_LINE()) {
        QTimer::singleShot(0, [act, command, file, line] {
            QWidget* w = dialogtest::modalDialog();
            if (!w) ADD_FAILURE_AT(file, line) << "no dialog came up for the command " << command;
            else if (!QTest::qWaitForWindowExposed(w))
                ADD_FAILURE_AT(file, line) << "the dialog of the command " << command << " never showed";
            act(w);
        });
        EXPECT_TRUE(frame->menu(qMenuId::Format).trigger(command)) << command;
        tavSettle(kTavDeadlineMs, file, line);
        runIdle(file, line);
    }
    int undo() {
        const int r = report->undoCommand(0);
        runIdle();
        return r;
    }
    int beeps() const { return tavBeeps(ui); }
};

template <class W = QWidget> W* control(QWidget* dialog, int id) {
    if (!dialog) return nullptr;
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (w->property("zid").toInt() == id) return qobject_cast<W*>(w);
    return nullptr;
}

void click(QWidget* dialog, int id) {
    QWidget* b = control(dialog, id);
    ASSERT_NE(b, nullptr) << id;
    if (auto* r = qobject_cast<QRadioButton*>(b)) r->click();
    else if (auto* c = qobject_cast<QCheckBox*>(b)) QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2));
    else QTest::mouseClick(b, Qt::LeftButton);
}

void type(QWidget* dialog, int id, const char* text) {
    QWidget* w = control(dialog, id);
    ASSERT_NE(w, nullptr) << id;
    QLineEdit* line = qobject_cast<QLineEdit*>(w);
    if (!line)
        if (auto* c = qobject_cast<QComboBox*>(w)) line = c->lineEdit();
    ASSERT_NE(line, nullptr);
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
}

// One command: what the dialog is given to do, and what OK must change.
struct CommandCase {
    const char* name;
    int command;
    const char* title;
    std::function<void(FormatFrame&)> prepare;
    std::function<void(QWidget*)> edit;
    std::function<bool(FormatFrame&)> changed;
};

std::vector<CommandCase> commandCases() {
    return {
        {"Character", qCM_FORMAT_CHARACTER, "Character Format", [](FormatFrame& f) { f.select(0, 0, 0, 5); },
         [](QWidget* w) {
             click(w, qFormatCharDlg::kBold);
             click(w, qFormatCharDlg::kSubscript);
             type(w, qFormatCharDlg::kSizeBox, "20");
         },
         [](FormatFrame& f) {
             const int32_t* b = f.report->formatBarState;
             // The document bar shows what the selection now is.
             return b[BAR_BOLD] == 1 && b[BAR_SUBSCRIPT] == 1 && b[BAR_SIZE] == 20 &&
                    f.report->selInfo.selCharAttr.vpos == 2 && f.frame->docBar().fontSize() == 20;
         }},
        {"Paragraph", qCM_FORMAT_PARAGRAPH, "Paragraph Format", [](FormatFrame& f) { f.caretAt(1, 2); },
         [](QWidget* w) {
             type(w, qFormatParaDlg::kLeftIndent, "1.5");
             type(w, qFormatParaDlg::kAfter, "12");
         },
         [](FormatFrame& f) {
             return f.spec(1).para.base.leftIndent == 15.f && f.spec(1).para.base.spaceAfter == 12 &&
                    f.spec(0).para.base.leftIndent != 15.f;
         }},
        {"Style", qCM_FORMAT_STYLE, "Style", [](FormatFrame& f) { f.caretAt(0, 1); },
         [](QWidget* w) { control<QListWidget>(w, qFormatStyleDlg::kList)->setCurrentRow(1); },
         [](FormatFrame& f) { return f.spec(0).styleIndex == 1; }},
        {"Page", qCM_FORMAT_PAGE, "Page Format", [](FormatFrame& f) { f.caretAt(0, 0); },
         [](QWidget* w) { type(w, qFormatPageDlg::kLeft, "4"); },
         [](FormatFrame& f) { return f.report->docInfo.pageMargins[0] == 40.0; }},
        // A style's relayout gives its empty paragraphs (the header and
        // footer ones here) the style's look written out; laid out so once
        // before, the document compares byte for byte after the Undo.
        {"Define Styles", qCM_DEFINE_STYLES, "Define Styles",
         [](FormatFrame& f) {
             f.report->relayoutStyle(0);
             f.runIdle();
             f.caretAt(0, 0);
         },
         [](QWidget* w) {
             control<QListWidget>(w, qFormatDefStyleDlg::kList)->setCurrentRow(0);
             QTimer::singleShot(0, [] {
                 QWidget* inner = QApplication::activeModalWidget();
                 click(inner, qFormatCharDlg::kItalic);
                 click(inner, zIDOK);
             });
             click(w, qFormatDefStyleDlg::kCharacter);
         },
         [](FormatFrame& f) { return f.report->docInfo.styleTable.style(0).chars.italic() == 1; }},
    };
}

TEST(DocPaneFormatCommands, OkIsOneUndoStepAndCancelChangesNothing) {
    for (const CommandCase& c : commandCases()) {
        FormatFrame f;
        ASSERT_NE(f.report, nullptr);
        f.setBody({"alpha beta", "gamma delta", "epsilon"});
        c.prepare(f);
        const std::string before = f.record();
        const int undoable = f.report->canUndo();
        // Cancel after editing: nothing changes, nothing to undo.
        std::string title;
        f.choose(c.command, [&](QWidget* w) {
            ASSERT_NE(w, nullptr);
            title = w->windowTitle().toStdString();
            c.edit(w);
            click(w, zIDCANCEL);
        });
        EXPECT_EQ(title, c.title) << c.name;
        EXPECT_EQ(f.record(), before) << c.name;
        EXPECT_EQ(f.report->canUndo(), undoable) << c.name;
        // OK: the change, as one step.
        f.choose(c.command, [&](QWidget* w) {
            ASSERT_NE(w, nullptr);
            c.edit(w);
            click(w, zIDOK);
        });
        EXPECT_TRUE(c.changed(f)) << c.name;
        EXPECT_NE(f.record(), before) << c.name;
        EXPECT_EQ(f.undo(), 1) << c.name;
        EXPECT_EQ(f.record(), before) << c.name;
        EXPECT_EQ(f.beeps(), 0) << c.name;
    }
}

TEST(DocPaneFormatCommands, DifferingIndentsShowEmptyAndStayAsTheyWere) {
    FormatFrame f;
    ASSERT_NE(f.report, nullptr);
    f.setBody({"one", "two", "three"});
    f.spec(0).para.base.leftIndent = 5.f;
    f.spec(1).para.base.leftIndent = 10.f;
    f.report->relayoutSection(DOC_SECTION_BODY);
    f.runIdle();
    f.select(0, 1, 1, 2);
    std::string shownLeft = "?";
    f.choose(qCM_FORMAT_PARAGRAPH, [&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        shownLeft = control<QLineEdit>(w, qFormatParaDlg::kLeftIndent)->text().toStdString();
        type(w, qFormatParaDlg::kRightIndent, "1");
        click(w, zIDOK);
    });
    EXPECT_EQ(shownLeft, "");
    EXPECT_EQ(f.spec(0).para.base.leftIndent, 5.f);
    EXPECT_EQ(f.spec(1).para.base.leftIndent, 10.f);
    EXPECT_EQ(f.spec(0).para.base.rightIndent, 10.f);
    EXPECT_EQ(f.spec(1).para.base.rightIndent, 10.f);
}

TEST(DocPaneFormatCommands, StyleDoubleClickAppliesAtOnce) {
    FormatFrame f;
    ASSERT_NE(f.report, nullptr);
    f.setBody({"title", "text"});
    f.caretAt(0, 2);
    f.choose(qCM_FORMAT_STYLE, [&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        auto* list = control<QListWidget>(w, qFormatStyleDlg::kList);
        const QRect r = list->visualItemRect(list->item(2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    });
    EXPECT_EQ(f.spec(0).styleIndex, 2);
    EXPECT_EQ(f.spec(1).styleIndex, 0);
}

TEST(DocPaneFormatCommands, DefineStylesCancelAfterLoadKeepsTheStyles) {
    FormatFrame f;
    ASSERT_NE(f.report, nullptr);
    f.setBody({"one"});
    f.caretAt(0, 0);
    qDocInfo& info = f.report->docInfo;
    // A style file whose Normal is 30 points.
    qStyleTable other;
    info.styleTable.copyTo(other);
    other.styles[0].chars.size = 30;
    const std::string path = tavTmpPath("thirty.sty");
    ASSERT_EQ(writeStyleFile(other, path, info.fontTable, info.colorTable), 1);
    qStyleTable kept;
    info.styleTable.copyTo(kept);
    f.ui.answerOpenFile(path);
    int loadedSize = 0;
    f.choose(qCM_DEFINE_STYLES, [&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        click(w, qFormatDefStyleDlg::kLoad);
        click(w, zIDCANCEL);
        loadedSize = 1;
    });
    EXPECT_EQ(loadedSize, 1);
    for (int i = 0; i < info.styleTable.count; ++i) {
        EXPECT_FALSE(info.styleTable.style(i).para.differs(kept.style(i).para)) << i;
        EXPECT_TRUE(info.styleTable.style(i).chars == kept.style(i).chars) << i;
    }
    // Loaded and confirmed: Normal takes the file's size.
    f.ui.answerOpenFile(path);
    f.choose(qCM_DEFINE_STYLES, [&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        click(w, qFormatDefStyleDlg::kLoad);
        click(w, zIDOK);
    });
    EXPECT_EQ(info.styleTable.style(0).chars.size, 30);
}

// The subscript distance chosen in the dialog is kept for what is typed
// next.
TEST(DocPaneFormatCommands, SubscriptDistanceGoesToTyping) {
    FormatFrame f;
    ASSERT_NE(f.report, nullptr);
    f.setBody({"ab"});
    f.caretAt(0, 1);
    f.choose(qCM_FORMAT_CHARACTER, [&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        click(w, qFormatCharDlg::kSubscript);
        type(w, qFormatCharDlg::kSubscriptBy, "3");
        click(w, zIDOK);
    });
    EXPECT_EQ(f.report->formatBarState[BAR_SUBSCRIPT_OFFSET], 3);
    EXPECT_EQ(f.report->formatBarState[BAR_SUBSCRIPT], 1);
    f.report->typeText("x", 1);
    f.runIdle();
    EXPECT_EQ(f.report->attrsBefore(f.report->caretInfo.caretPara, f.report->caretInfo.caretChar).vpos, 3);
}

TEST(DocPaneFormatCommands, RefusedWithABeepWhileReadOnly) {
    FormatFrame f;
    ASSERT_NE(f.report, nullptr);
    f.setBody({"one"});
    f.report->setEditable(0);
    for (int command : {qCM_FORMAT_CHARACTER, qCM_FORMAT_PARAGRAPH, qCM_FORMAT_STYLE, qCM_FORMAT_PAGE,
                        qCM_DEFINE_STYLES}) {
        const int beeps = f.beeps();
        f.report->onCommand(command, 0);
        f.runIdle();
        EXPECT_EQ(f.beeps(), beeps + 1) << command;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

}  // namespace
