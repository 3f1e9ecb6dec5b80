// The Qt user-interface service and the clipboard on real dialogs and the
// real (in-process) clipboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/zclipboard.h"
#include "platform/qt/zqtui.h"
#include "platform/qwin1252.h"
#include "qt_test_util.h"
#include "tests/common/dialogtest.h"
#include "tests/common/settle.h"
#include "tests/common/tavtest.h"

namespace {

using dialogtest::whenModal;

void press(Qt::Key key) {
    whenModal([key](QWidget* w) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w;
        QTest::keyClick(target, key);
    });
}

TEST(QtMessageBox, KindsAnsweredByEnterAndEscape) {
    testApp();
    zQtUI ui;
    struct Case { uint32_t style; int32_t enter, escape; };
    const Case cases[] = {
        {0x40, qIDOK, qIDOK},                     // information
        {0x30, qIDOK, qIDOK},                     // exclamation
        {0x10, qIDOK, qIDOK},                     // stop
        {0x24, qIDYES, qIDNO},                    // yes/no: Enter keeps the default Yes, Escape says No
        {0x34, qIDYES, qIDNO},                    // yes/no with a warning icon: the same
        {0x23, qIDYES, qIDCANCEL},                // yes/no/cancel
        {0x21, qIDOK, qIDCANCEL},                 // OK/Cancel
        {0x24 | qMB_DEFBUTTON2, qIDNO, qIDNO},
        {0x15, qIDRETRY, qIDCANCEL},
    };
    for (const Case& c : cases) {
        press(Qt::Key_Return);
        EXPECT_EQ(ui.messageBox("Interrupt Process?", "Tavoret", c.style, nullptr), c.enter) << std::hex << c.style;
        press(Qt::Key_Escape);
        EXPECT_EQ(ui.messageBox("Interrupt Process?", "Tavoret", c.style, nullptr), c.escape) << std::hex << c.style;
        // The close box answers as Escape does.
        whenModal([](QWidget* w) { w->close(); });
        EXPECT_EQ(ui.messageBox("Interrupt Process?", "Tavoret", c.style, nullptr), c.escape) << std::hex << c.style;
    }
}

// A box's answers other than OK and Cancel are given by their first letter
// alone, as in the boxes of the system the programs come from.
TEST(QtMessageBox, LettersAnswerYesNoAbortRetryIgnore) {
    testApp();
    zQtUI ui;
    struct Case { uint32_t style; Qt::Key key; int32_t answer; };
    const Case cases[] = {
        {0x23, Qt::Key_N, qIDNO},      {0x23, Qt::Key_Y, qIDYES},    {0x24 | qMB_DEFBUTTON2, Qt::Key_Y, qIDYES},
        {0x22, Qt::Key_A, qIDABORT},   {0x22, Qt::Key_R, qIDRETRY},  {0x22, Qt::Key_I, qIDIGNORE},
        {0x15, Qt::Key_R, qIDRETRY},
    };
    for (const Case& c : cases) {
        press(c.key);
        EXPECT_EQ(ui.messageBox("Save Program before closing?", "Exit", c.style, nullptr), c.answer)
            << std::hex << c.style << " " << c.key;
    }
}

// After a box, whatever answered it, the window that was active is again
// and the widget that had the keyboard focus has it: a key pressed next
// reaches it without a click.
TEST(QtMessageBox, TheFocusComesBackToTheWidgetThatHadIt) {
    testApp();
    zQtUI ui;
    QWidget top;
    auto* first = new QLineEdit(&top);
    auto* second = new QLineEdit(&top);
    second->move(0, 40);
    top.resize(200, 100);
    top.show();
    top.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
    second->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), second);
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        whenModal([key](QWidget* box) { QTest::keyClick(box, key); });
        ui.messageBox("Stop Program<1>?", "Stop", 0x24, nullptr);
        tavSettle();
        EXPECT_EQ(QApplication::activeWindow(), &top);
        EXPECT_EQ(QApplication::focusWidget(), second);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
    }
    EXPECT_EQ(second->text(), "xx");
    EXPECT_EQ(first->text(), "");
}

TEST(QtMessageBox, TextsShowUtf8OrElse1252) {
    testApp();
    zQtUI ui;
    QString caption, text;
    whenModal([&](QWidget* w) {
        caption = w->windowTitle();
        for (QLabel* l : w->findChildren<QLabel*>())
            if (!l->text().isEmpty()) text = l->text();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    ui.messageBox("Gr\xFC\xDF \x80", "Caf\xC3\xA9", 0x40, nullptr);
    EXPECT_EQ(caption, QString::fromUtf8("Caf\xC3\xA9"));
    EXPECT_EQ(text, QString::fromUtf8("Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"));
}

TEST(QtInput, EditedTextComesBackAs1252WithinTheLimit) {
    testApp();
    zQtUI ui;
    whenModal([](QWidget* w) {
        QLineEdit* edit = w->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->maxLength(), 6);
        edit->setText(QString::fromUtf8("\xC3\xA9t\xC3\xA9!"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    std::string text = "old";
    EXPECT_TRUE(ui.inputText("Input", "Value:", text, 6, nullptr));
    EXPECT_EQ(text, "\xE9t\xE9!");
    whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_FALSE(ui.inputText("Input", "Value:", text, 6, nullptr));
    EXPECT_EQ(text, "\xE9t\xE9!");
}

// The file dialog takes and gives names as the system spells them (UTF-8):
// a proposed name with e acute, u diaeresis or the euro sign shows as that
// character, and the chosen file comes back as its UTF-8 bytes, which the
// program's conversion makes one 1252 character each. A name with a
// character 1252 lacks comes back as well; only the program refuses it.
TEST(QtFileDialog, NamesGoInAndComeBackAsTheSystemSpellsThem) {
    testApp();
    zQtUI ui;
    const std::string dir = tavTmpPath("dialog names");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    struct Case {
        std::string name;     // UTF-8
        bool held;            // the program can hold it
        std::string program;  // its 1252, when it can
    };
    const Case cases[] = {
        {"caf\xC3\xA9.txt", true, "caf\xE9.txt"},
        {"Gr\xC3\xBC\xC3\x9F" "e.dat", true, "Gr\xFC\xDF" "e.dat"},
        {"3\xE2\x82\xAC.txt", true, "3\x80.txt"},
        {"\xC5\x9D.txt", false, ""},
    };
    for (const Case& c : cases) {
        std::ofstream(dir + "/" + c.name) << "5\n";
        QString shown;
        bool sawDialog = false;
        whenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            sawDialog = true;
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            shown = edit->text();
            QTest::keyClick(edit, Qt::Key_Return);
        });
        std::string path;
        EXPECT_TRUE(ui.fileDialog(qFileDialogKind::Open, "Pick", dir + "/" + c.name, {{"All", "*"}}, path, nullptr))
            << c.name;
        EXPECT_TRUE(sawDialog) << c.name;
        EXPECT_EQ(shown, QString::fromUtf8(c.name.c_str())) << c.name;
        EXPECT_EQ(path, dir + "/" + c.name);
        std::string held = "untouched";
        EXPECT_EQ(qNameFromSystem(path, held), c.held) << c.name;
        EXPECT_EQ(held, c.held ? dir + "/" + c.program : "untouched") << c.name;
    }
}

namespace {

// The names the dialog's file list shows (sorted): the rows of its folder
// that are neither hidden nor grayed.
std::vector<std::string> listedFiles(QListView* view) {
    std::vector<std::string> out;
    const QAbstractItemModel* model = view->model();
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < model->rowCount(root); ++r) {
        const QModelIndex i = model->index(r, 0, root);
        if (view->isRowHidden(r) || !(model->flags(i) & Qt::ItemIsEnabled)) continue;
        out.push_back(i.data().toString().toStdString());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// The file dialogs list the files of the type chosen, from the description
// and pattern pairs a program's FOPENDLG and FSAVEDLG give: a description
// without the pattern in it ("Text files", "*.txt") lists the files of its
// pattern, the next type chosen in the list lists its own, "*.*" lists
// every file (one without an extension too), and the type chosen comes
// back with the name.
TEST(QtFileDialog, ListsTheFilesOfTheTypeChosen) {
    testApp();
    zQtUI ui;
    const std::string dir = tavTmpPath("dialog types");
    tavFreshFolder(dir);
    for (const char* name : {"a.txt", "b.txt", "c.dat", "notes"}) std::ofstream(dir + "/" + name) << "1\n";
    using Names = std::vector<std::string>;
    struct Case {
        qFileDialogKind kind;
        std::vector<qFileFilter> filters;
        Names first, second;  // listed with the first type, then the second
        const char* typed;
        const char* secondType;  // the second type as the list shows it
    };
    const Case cases[] = {
        {qFileDialogKind::Open, {{"Text files", "*.txt"}, {"All files", "*"}}, {"a.txt", "b.txt"},
         {"a.txt", "b.txt", "c.dat", "notes"}, "b.txt", "All files (*)"},
        {qFileDialogKind::Save, {{"Text files", "*.txt"}, {"All files", "*"}}, {"a.txt", "b.txt"},
         {"a.txt", "b.txt", "c.dat", "notes"}, "new.txt", "All files (*)"},
        {qFileDialogKind::Open, {{"Data (*.dat)", "*.dat"}, {"Text or data", "*.txt;*.dat"}}, {"c.dat"},
         {"a.txt", "b.txt", "c.dat"}, "c.dat", "Text or data (*.txt *.dat)"},
        // "*.*" is every file, the one without an extension too.
        {qFileDialogKind::Open, {{"Data (*.dat)", "*.dat"}, {"All files (*.*)", "*.*"}}, {"c.dat"},
         {"a.txt", "b.txt", "c.dat", "notes"}, "notes", "All files (*)"},
        {qFileDialogKind::Save, {{"Text files", "*.txt"}, {"Data or anything", "*.dat;*.*"}}, {"a.txt", "b.txt"},
         {"a.txt", "b.txt", "c.dat", "notes"}, "plain", "Data or anything (*.dat *)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Names first, second;
        std::vector<std::string> types;
        whenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            auto* view = dialog->findChild<QListView*>("listView");
            auto* typeList = dialog->findChild<QComboBox*>("fileTypeCombo");
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(view, nullptr);
            ASSERT_NE(typeList, nullptr);
            ASSERT_NE(edit, nullptr);
            for (int i = 0; i < typeList->count(); ++i) types.push_back(typeList->itemText(i).toStdString());
            tavWaitFor([&] { return (first = listedFiles(view)) == c.first; });
            typeList->setFocus();
            QTest::keyClick(typeList, Qt::Key_Down);
            tavWaitFor([&] { return (second = listedFiles(view)) == c.second; });
            edit->setFocus();
            edit->setText(QString::fromUtf8(c.typed));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        int filter = 1;
        std::string path;
        EXPECT_TRUE(ui.fileDialogWithFilter(c.kind, "Data", dir + "/", c.filters, filter, path, nullptr));
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(path, dir + "/" + c.typed);
        EXPECT_EQ(filter, 2);
        // A description that names its patterns shows as it is; one that
        // does not shows them after it.
        ASSERT_EQ(types.size(), 2u);
        const std::string& firstType = c.filters[0].description;
        EXPECT_EQ(types[0], firstType.back() == ')' ? firstType : firstType + " (" + c.filters[0].pattern + ")");
        EXPECT_EQ(types[1], c.secondType);
    }
}

TEST(Clipboard, PrivateBytesRoundTrip) {
    testApp();
    const std::string bytes("\x00\x01\xFFTav\r\n\x80", 9);
    zClipboardData d;
    d.setPrivate(zCF_EDITOR, bytes);
    d.setText("plain");
    ASSERT_TRUE(zClipboard::set(d));
    EXPECT_TRUE(zClipboard::hasFormat(zCF_EDITOR));
    EXPECT_FALSE(zClipboard::hasFormat(zCF_DOCUMENT));
    EXPECT_EQ(zClipboard::privateData(zCF_EDITOR), bytes);
    EXPECT_EQ(zClipboard::text(), "plain");
    EXPECT_EQ(zClipboard::privateData(zCF_EQUATION), "");
}

TEST(Clipboard, TextIs1252HereUnicodeOutsideLineEndsLF) {
    testApp();
    ASSERT_TRUE(zClipboard::setText("a\xE9\x80\r\nline 2"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("a\xC3\xA9\xE2\x82\xAC\nline 2"));
    EXPECT_EQ(zClipboard::text(), "a\xE9\x80\r\nline 2");
    // Text from elsewhere: LF lines become CR LF, characters without a
    // 1252 byte become '?'.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("x\xCE\xB1y\nz"));
    EXPECT_EQ(zClipboard::text(), "x?y\r\nz");
    EXPECT_FALSE(zClipboard::hasFormat(zCF_EDITOR));
    // Line ends at either edge, runs of them, and a character outside the
    // 16-bit range (one '?' for its two halves).
    const struct {
        const char* utf8;
        std::string expected;
    } cases[] = {
        {"\nab\n", "\r\nab\r\n"},
        {"\r\n\n\r\r\n", "\r\n\r\n\r\r\n"},
        {"no end", "no end"},
        {"\xF0\x9F\x98\x80\n\xC2\xA0", "?\r\n\xA0"},
        {"", ""},
    };
    for (const auto& c : cases) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.utf8));
        EXPECT_EQ(zClipboard::text(), c.expected) << c.utf8;
    }
}

}  // namespace
