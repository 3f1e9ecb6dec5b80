// The module dialog driven with QTest on a two-level module tree: names
// and paths typed and committed with Enter, Escape, the refused
// characters, going down into a module's list and back up, Browse with a
// scripted file, Remove asking to save, the controls a run disables, the
// shared commands grayed and passed on while it has the focus, and the name
// tip moving with it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/zclipboard.h"
#include "progfixture.h"
#include "program/panes/qmoduledlg.h"
#include "program/panes/qmodulepane.h"
#include "tests/common/tavtest.h"
#include "ui/qdocbar.h"

namespace {

std::string tmpDir() {
    std::string d = TAV_TEST_TMP;
    d += "/moduledlg/";
    std::filesystem::create_directories(d);
    return d;
}

QWidget* w(zWindow* z) { return z->widget(); }

// A program with P (whose own list holds Q) and U in its top list; lib.tav
// exists on disk, the others do not.
struct DialogFixture : ProgFixture {
    qProgram* p = nullptr;
    qModuleDlg* dlg = nullptr;
    std::string dir = tmpDir();

    explicit DialogFixture(int untitled = 0) {
        const std::string path = untitled ? std::string() : dir + "demo.tav";
        p = &open(20, 50, false, 800, 600, path, untitled);
        qModuleList* top = p->moduleList;
        top->setFolder(dir);
        top->insertEntry(0, "P", "p.tav");
        qModuleEntry* pe = top->entries[0];
        pe->flags |= MODULE_FILE_EXISTS;
        pe->subModules = std::make_unique<qModuleList>(p, pe, 0, 1700);
        pe->subModules->insertEntry(0, "Q", "q.tav");
        top->insertEntry(1, "U", "u.tav");
        top->entries[1]->flags |= MODULE_FILE_EXISTS;
        top->modified = 0;
        if (!std::filesystem::exists(dir + "lib.tav")) {
            qModuleList scratch(p, p->mainModule, 0, 1700);
            scratch.setFolder(dir);
            scratch.insertEntry(0, "L", "lib.tav");
            EXPECT_EQ(scratch.entries[0]->createFile(), 1);
        }
        p->openModuleDialog();
        dlg = p->moduleDialog;
        tavSettle();
    }

    // The window opens the modules the dialog asks for, each in an editor
    // of its own; `asked` gets the index of the last one in the list.
    void openModulesAsked(int& asked) {
        p->openModuleHandler = [this, &asked](qModuleEntry* e) {
            asked = static_cast<int>(std::find(p->moduleList->entries.begin(), p->moduleList->entries.end(), e) -
                                     p->moduleList->entries.begin());
            e->editor = p->makeModuleEditor();
            return 1;
        };
    }
};

TEST(ModuleDialog, TypingNamesAndPaths) {
    DialogFixture f;
    qModuleDlg& d = *f.dlg;
    qModuleList& top = *f.p->moduleList;
    EXPECT_EQ(d.captionShown(), "Modules: demo.tav");
    EXPECT_EQ(d.nameEdit->getText(), "P");
    EXPECT_EQ(d.fileEdit->getText(), "p.tav");

    // A name on the empty row plus Enter appends an entry.
    d.pane->selectLast();
    EXPECT_EQ(d.nameEdit->getText(), "");
    QTest::keyClicks(w(d.nameEdit), "New_1");
    EXPECT_EQ(d.nameTipShown, 1);
    EXPECT_TRUE(d.tip->isVisible());
    QTest::keyClick(w(d.nameEdit), Qt::Key_Return);
    ASSERT_EQ(top.count(), 3);
    EXPECT_EQ(top.entries[2]->name, "New_1");
    EXPECT_EQ(d.nameTipShown, 0);
    EXPECT_FALSE(d.tip->isVisible());
    EXPECT_EQ(top.modified, 1);

    // A missing file: the entry is drawn red.
    EXPECT_EQ(d.pane->selected, 2);
    QTest::keyClicks(w(d.fileEdit), "missing.tav");
    QTest::keyClick(w(d.fileEdit), Qt::Key_Return);
    EXPECT_EQ(top.entries[2]->fileName->fullPath, "missing.tav");
    EXPECT_FALSE(top.entries[2]->flags & MODULE_FILE_EXISTS);
    auto redInRow = [&](int entry) {
        tavSettle();
        zBitmap img = d.pane->grab();
        const int y0 = 2 + d.pane->rowOf(entry) * d.pane->rowHeight;
        int red = 0;
        for (int y = y0; y < y0 + d.pane->rowHeight; ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) == zRGB(255, 0, 0)) ++red;
        return red;
    };
    d.pane->selected = 0;  // the row drawn without the selection's inversion
    d.pane->invalidate();
    EXPECT_GT(redInRow(2), 0);
    EXPECT_EQ(redInRow(1), 0);
    // An existing file loads.
    d.pane->selected = 2;
    d.fileEdit->setText("");
    QTest::keyClicks(w(d.fileEdit), "lib.tav");
    QTest::keyClick(w(d.fileEdit), Qt::Key_Return);
    EXPECT_EQ(top.entries[2]->fileName->fullPath, "lib.tav");
    EXPECT_TRUE(top.entries[2]->flags & MODULE_FILE_EXISTS);
    d.pane->selected = 0;
    d.pane->invalidate();
    EXPECT_EQ(redInRow(2), 0);

    if (std::getenv("TAV_SAVE_GRABS")) d.grab().save(std::string(TAV_TEST_TMP) + "/modules.png");
    // Escape restores the field.
    d.pane->selected = 1;
    d.pane->repaintRow(1, true);
    EXPECT_EQ(d.nameEdit->getText(), "U");
    QTest::keyClicks(w(d.nameEdit), "zz");
    EXPECT_EQ(d.nameEdit->getText(), "Uzz");
    QTest::keyClick(w(d.nameEdit), Qt::Key_Escape);
    EXPECT_EQ(d.nameEdit->getText(), "U");
    EXPECT_EQ(top.entries[1]->name, "U");
}

TEST(ModuleDialog, PaneKeys) {
    DialogFixture f;
    qModuleDlg& d = *f.dlg;
    QWidget* pane = zPaneSurface(d.pane);
    QTest::keyClick(pane, Qt::Key_End);
    EXPECT_EQ(d.pane->selected, 2);  // the empty row
    EXPECT_EQ(d.fileEdit->getText(), "");
    QTest::keyClick(pane, Qt::Key_Insert);  // nothing to insert before
    EXPECT_EQ(f.p->moduleList->count(), 2);
    QTest::keyClick(pane, Qt::Key_Up);
    EXPECT_EQ(d.pane->selected, 1);
    EXPECT_EQ(d.nameEdit->getText(), "U");
    QTest::keyClick(pane, Qt::Key_Insert);  // a new entry before U
    EXPECT_EQ(f.p->moduleList->count(), 3);
    EXPECT_EQ(f.p->moduleList->entries[1]->name, "");
    EXPECT_EQ(f.p->moduleList->entries[2]->name, "U");
    QTest::keyClick(pane, Qt::Key_Home);
    EXPECT_EQ(d.pane->selected, 0);
    // Up and Down from the File field move the pane's selection.
    QTest::keyClick(w(d.fileEdit), Qt::Key_Down);
    EXPECT_EQ(d.pane->selected, 1);
}

TEST(ModuleDialog, RefusedCharacters) {
    DialogFixture f;
    qModuleDlg& d = *f.dlg;
    d.nameEdit->setText("");
    QTest::keyClicks(w(d.nameEdit), "a*b|c-d e");
    EXPECT_EQ(d.nameEdit->getText(), "abcde");
    d.fileEdit->setText("");
    QTest::keyClicks(w(d.fileEdit), "a*b|c-d e?");
    EXPECT_EQ(d.fileEdit->getText(), "abc-d e");
}

// Ctrl with a letter is a control character, refused in both fields: Ctrl+V
// pastes nothing (not even text the fields would take), Ctrl+X cuts
// nothing and Ctrl+C copies nothing. As the offscreen platform sends the
// keys (the letter as the text) and as an X server does (the control
// character as the text).
TEST(ModuleDialog, ControlKeysNeitherPasteNorCutNorCopy) {
    DialogFixture f;
    qModuleDlg& d = *f.dlg;
    for (bool controlText : {false, true}) {
        for (qModEditLine* field : {d.nameEdit, d.fileEdit}) {
            SCOPED_TRACE(std::string(field == d.nameEdit ? "Name" : "File") +
                         (controlText ? ", control character" : ", letter"));
            field->setFocus();  // which fills the fields from the selection
            field->setText("ab");
            auto* edit = static_cast<QLineEdit*>(w(field));
            edit->selectAll();
            ASSERT_TRUE(zClipboard::setText("pasted"));
            auto ctrl = [&](Qt::Key key) {
                const QString text = controlText ? QString(QChar(key - Qt::Key_A + 1)) : QString(QChar(key).toLower());
                QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier, text);
                QApplication::sendEvent(edit, &press);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier, text);
                QApplication::sendEvent(edit, &release);
            };
            for (Qt::Key key : {Qt::Key_V, Qt::Key_X, Qt::Key_C}) ctrl(key);
            EXPECT_EQ(field->getText(), "ab");
            EXPECT_EQ(zClipboard::text(), "pasted");
            EXPECT_EQ(field->typed, 0);
            // Backspace, Ctrl+H, is a key the fields take.
            edit->end(false);
            ctrl(Qt::Key_H);
            QTest::keyClick(edit, Qt::Key_Backspace);
            EXPECT_EQ(field->getText(), "a");
        }
    }
}

// Focuses the field, gives it "ab" with the caret at its end and puts
// "pasted" on the clipboard: the field's line edit, or null (with a
// failure) when the clipboard refused the text.
QLineEdit* fieldReadyForPaste(qModEditLine* field) {
    field->setFocus();
    tavSettle();
    field->setText("ab");
    auto* edit = static_cast<QLineEdit*>(w(field));
    edit->end(false);
    if (!zClipboard::setText("pasted")) {
        ADD_FAILURE() << "the clipboard refused the text";
        return nullptr;
    }
    return edit;
}

// The other ways to paste are refused as Ctrl+V is: Shift+Insert, text
// dropped in, and (where the platform keeps a selection) the middle button;
// Shift+Delete cuts nothing. Alt with a letter never types the letter: Alt+B
// with Browse unavailable leaves the field as it was.
TEST(ModuleDialog, NoOtherPasteAndNoAltLetterReachesTheFields) {
    DialogFixture f;
    qModuleDlg& d = *f.dlg;
    d.browseButton->enable(false);
    for (qModEditLine* field : {d.nameEdit, d.fileEdit}) {
        SCOPED_TRACE(field == d.nameEdit ? "Name" : "File");
        auto* edit = fieldReadyForPaste(field);
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(field->getText(), "ab");
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete, Qt::ShiftModifier);
        EXPECT_EQ(field->getText(), "ab");
        EXPECT_EQ(zClipboard::text(), "pasted");
        edit->end(false);
        QMimeData dropped;
        dropped.setText("dropped");
        const QPointF at(edit->width() / 2.0, edit->height() / 2.0);
        QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
        EXPECT_EQ(field->getText(), "ab");
        if (QClipboard* clip = QGuiApplication::clipboard(); clip->supportsSelection()) {
            clip->setText("selected", QClipboard::Selection);
            QTest::mouseClick(edit, Qt::MiddleButton);
            EXPECT_EQ(field->getText(), "ab");
        }
        QTest::keyClick(edit, Qt::Key_B, Qt::AltModifier);
        EXPECT_EQ(field->getText(), "ab");
        EXPECT_EQ(field->typed, 0);
        // Plain letters still type.
        QTest::keyClick(edit, Qt::Key_C);
        EXPECT_EQ(field->getText(), "abc");
    }
}

// The context menu of an edit line opened by a right click, and
// the action of that name chosen with a click on its entry; a refused
// entry, which a click leaves the menu open over, is triggered anyway and
// the menu closed. Whether the menu offered the action, and enabled it.
struct MenuChoice {
    bool offered = false, enabled = false;
};
MenuChoice chooseFromContextMenu(QLineEdit* edit, const char* name) {
    MenuChoice c;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        opened = true;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String(name)) chosen = a;
        if (chosen) {
            c.offered = true;
            c.enabled = chosen->isEnabled();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
            if (menu->isVisible()) chosen->trigger();
        }
        if (menu->isVisible()) menu->close();
    });
    // Through the window, as the window system delivers the click: Qt makes
    // the context menu's event from the window's right button.
    QWindow* window = edit->window()->windowHandle();
    EXPECT_NE(window, nullptr);
    if (window)
        QTest::mouseClick(window, Qt::RightButton, {}, edit->mapTo(edit->window(), QPoint(4, edit->height() / 2)));
    EXPECT_TRUE(opened) << "no context menu opened";
    return c;
}

// The context menu pastes, cuts and copies no more than the keys do: its
// Paste, Cut and Copy are offered grayed, and chosen (and triggered anyway)
// they leave the field and the clipboard as they were. The same menu on a
// plain edit line pastes, and its Select All selects in the fields.
TEST(ModuleDialog, TheContextMenuNeitherPastesNorCutsNorCopies) {
    DialogFixture f;
    qModuleDlg& d = *f.dlg;
    zEditField plain(d.nameEdit->parent(), 999);
    plain.widget()->show();
    auto* plainLine = static_cast<QLineEdit*>(w(&plain));
    plainLine->setFocus();
    plain.setText("ab");
    plainLine->end(false);
    ASSERT_TRUE(zClipboard::setText("pasted"));
    const MenuChoice pasted = chooseFromContextMenu(plainLine, "edit-paste");
    EXPECT_TRUE(pasted.offered);
    EXPECT_TRUE(pasted.enabled);
    EXPECT_EQ(plain.getText(), "abpasted");
    for (qModEditLine* field : {d.nameEdit, d.fileEdit}) {
        SCOPED_TRACE(field == d.nameEdit ? "Name" : "File");
        auto* edit = fieldReadyForPaste(field);
        ASSERT_NE(edit, nullptr);
        const MenuChoice paste = chooseFromContextMenu(edit, "edit-paste");
        EXPECT_TRUE(paste.offered);
        EXPECT_FALSE(paste.enabled);
        EXPECT_EQ(field->getText(), "ab");
        const MenuChoice all = chooseFromContextMenu(edit, "select-all");
        EXPECT_TRUE(all.enabled);
        EXPECT_EQ(edit->selectedText(), "ab");
        for (const char* name : {"edit-cut", "edit-copy"}) {
            SCOPED_TRACE(name);
            const MenuChoice c = chooseFromContextMenu(edit, name);
            EXPECT_TRUE(c.offered);
            EXPECT_FALSE(c.enabled);
            EXPECT_EQ(field->getText(), "ab");
            EXPECT_EQ(zClipboard::text(), "pasted");
        }
        EXPECT_EQ(field->typed, 0);
    }
}

TEST(ModuleDialog, GoingDownAndUp) {
    DialogFixture f(1);
    qModuleDlg& d = *f.dlg;
    EXPECT_EQ(d.captionShown(), "Modules: Program<1>");
    QWidget* pane = zPaneSurface(d.pane);
    const int rowY = 2 + d.pane->rowHeight / 2;
    QTest::mouseDClick(pane, Qt::LeftButton, {}, QPoint(10, rowY));
    EXPECT_EQ(*d.shownListPlace, f.p->moduleList->entries[0]->subModules.get());
    EXPECT_EQ(d.captionShown(), "Modules: Program<1> -> P");
    EXPECT_EQ(d.pane->selected, -1);  // the ".." row
    EXPECT_EQ(d.nameEdit->getText(), "");
    EXPECT_FALSE(d.nameEdit->isEnabled());
    EXPECT_FALSE(d.insertButton->isEnabled());
    EXPECT_TRUE(d.openButton->isEnabled());
    QTest::mouseDClick(pane, Qt::LeftButton, {}, QPoint(10, rowY));
    EXPECT_EQ(*d.shownListPlace, f.p->moduleList);
    EXPECT_EQ(d.captionShown(), "Modules: Program<1>");
    EXPECT_TRUE(d.nameEdit->isEnabled());
}

TEST(ModuleDialog, BrowseInsertsBeforeTheSelection) {
    DialogFixture f;
    qModuleDlg& d = *f.dlg;
    qModuleList& top = *f.p->moduleList;
    d.pane->selected = 1;  // U
    d.pane->repaintRow(1, true);
    f.ui.clearRequests();
    f.ui.answerOpenFile(f.dir + "lib.tav");
    d.browseButton->click();
    ASSERT_EQ(top.count(), 3);
    EXPECT_EQ(top.entries[1]->fileName->fullPath, "lib.tav");
    EXPECT_EQ(top.entries[1]->name, "lib");
    EXPECT_EQ(top.entries[2]->name, "U");
    EXPECT_EQ(d.nameEdit->getText(), "lib");
    ASSERT_FALSE(f.ui.requests().empty());
    const qUIRequest& r = f.ui.requests().front();
    EXPECT_EQ(r.kind, qUIRequestKind::OpenFile);
    EXPECT_EQ(r.caption, "Select Module");
    EXPECT_EQ(r.text, f.dir);  // starts in the list's folder
    ASSERT_EQ(r.filters.size(), 3u);
    EXPECT_EQ(r.filters[0].description, "Program (*.tav)");
    EXPECT_EQ(std::filesystem::current_path().string() + "/" == f.dir, false);

    // The folder Browse asks the UI service for a folder (once Auto is off).
    EXPECT_FALSE(d.folderBrowseButton->isEnabled());
    d.autoBox->click();
    EXPECT_TRUE(d.folderBrowseButton->isEnabled());
    f.ui.clearRequests();
    f.ui.answerFolder("");
    d.folderBrowseButton->click();
    ASSERT_EQ(f.ui.requests().size(), 1u);
    EXPECT_EQ(f.ui.requests()[0].kind, qUIRequestKind::Folder);
    EXPECT_EQ(f.ui.requests()[0].caption, "Select Directory");
}

// Every change the dialog makes to the list marks the program changed at
// once: its window's caption ends in "*", as the list will be saved.
TEST(ModuleDialog, EveryChangeOfTheListShowsInTheProgramsCaption) {
    struct Case {
        const char* name;
        std::function<void(DialogFixture&)> prepare, change;
    };
    auto select = [](DialogFixture& f, int entry) {
        f.dlg->pane->selected = entry;
        f.dlg->pane->repaintRow(entry, true);
    };
    const std::vector<Case> cases = {
        {"Browse on the empty row", [](DialogFixture& f) { f.dlg->pane->selectLast(); },
         [](DialogFixture& f) {
             f.ui.answerOpenFile(f.dir + "lib.tav");
             f.dlg->browseButton->click();
         }},
        {"Browse on an entry", [&](DialogFixture& f) { select(f, 1); },
         [](DialogFixture& f) {
             f.ui.answerOpenFile(f.dir + "lib.tav");
             f.dlg->browseButton->click();
         }},
        {"a name and Enter", [](DialogFixture& f) { f.dlg->pane->selectLast(); },
         [](DialogFixture& f) {
             QTest::keyClicks(w(f.dlg->nameEdit), "New_1");
             QTest::keyClick(w(f.dlg->nameEdit), Qt::Key_Return);
         }},
        {"a file and Enter", [&](DialogFixture& f) { select(f, 1); },
         [](DialogFixture& f) {
             f.dlg->fileEdit->setFocus();
             f.dlg->fileEdit->setText("");
             QTest::keyClicks(w(f.dlg->fileEdit), "other.tav");
             QTest::keyClick(w(f.dlg->fileEdit), Qt::Key_Return);
         }},
        {"Insert", [&](DialogFixture& f) { select(f, 1); }, [](DialogFixture& f) { f.dlg->insertButton->click(); }},
        {"the Insert key", [&](DialogFixture& f) { select(f, 1); },
         [](DialogFixture& f) { QTest::keyClick(zPaneSurface(f.dlg->pane), Qt::Key_Insert); }},
        {"Remove", [&](DialogFixture& f) { select(f, 1); }, [](DialogFixture& f) { f.dlg->removeButton->click(); }},
        {"Move down", [&](DialogFixture& f) { select(f, 0); },
         [](DialogFixture& f) { f.dlg->moveDownButton->click(); }},
        {"Auto", [](DialogFixture&) {}, [](DialogFixture& f) { f.dlg->autoBox->click(); }},
        {"the folder's Browse",
         [](DialogFixture& f) {
             if (f.dlg->autoBox->isChecked()) f.dlg->autoBox->click();
         },
         [](DialogFixture& f) {
             f.ui.answerFolder(tavTestTmp() + "/elsewhere/");
             f.dlg->folderBrowseButton->click();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogFixture f;
        qModuleList& top = *f.p->moduleList;
        c.prepare(f);
        top.modified = 0;
        f.p->updateCaption();
        const std::string unchanged = "demo.tav (in " + f.dir + ")";
        ASSERT_EQ(f.p->text(), unchanged);
        c.change(f);
        EXPECT_EQ(top.modified, 1);
        EXPECT_EQ(f.p->text(), unchanged + "*");
    }
}

TEST(ModuleDialog, RemoveAsksToSave) {
    DialogFixture f;
    qModuleDlg& d = *f.dlg;
    qModuleList& top = *f.p->moduleList;
    qModuleEntry* u = top.entries[1];
    u->editor = f.p->makeModuleEditor();
    f.p->rebuildModuleTabs();
    typeInto(*f.p, u->editor.get());
    d.pane->selected = 1;
    f.ui.clearRequests();
    f.ui.answerButton(qIDNO);
    d.removeButton->click();
    ASSERT_EQ(f.ui.requests().size(), 1u);  // asked once
    EXPECT_EQ(f.ui.requests()[0].kind, qUIRequestKind::Message);
    EXPECT_NE(f.ui.requests()[0].text.find("has been changed.\nSave before closing?"), std::string::npos);
    EXPECT_EQ(top.count(), 1);
    EXPECT_EQ(f.p->tabCount, 1);
    EXPECT_EQ(f.p->moduleTabs->tabCount(), 1);
}

TEST(ModuleDialog, OpenModuleSendsItsIndex) {
    DialogFixture f;
    qModuleDlg& d = *f.dlg;
    int asked = -1;
    f.openModulesAsked(asked);
    d.pane->selected = 1;
    d.openButton->click();
    EXPECT_EQ(f.p->lastOpenRequest, 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.p->shownPart, 1);  // its tab is selected and shows it
    EXPECT_EQ(f.p->moduleTabs->tabText(f.p->moduleTabs->findKey(1)), "U");
    d.closeModuleButton->click();
    EXPECT_EQ(f.p->moduleList->entries[1]->editor, nullptr);
    EXPECT_EQ(f.p->shownPart, 0);
}

TEST(ModuleDialog, RunningDisablesEditing) {
    DialogFixture f;
    qModuleDlg& d = *f.dlg;
    qProgram& p = *f.p;
    p.isActive = 1;
    p.running = 1;
    p.updateRunState();
    for (zWindow* c : std::initializer_list<zWindow*>{d.reloadButton, d.nameEdit, d.fileEdit, d.browseButton,
                                                      d.folderBrowseButton, d.autoBox, d.insertButton,
                                                      d.removeButton, d.moveUpButton, d.moveDownButton})
        EXPECT_FALSE(c->isEnabled()) << c->id();
    EXPECT_TRUE(d.openButton->isEnabled());
    EXPECT_TRUE(d.closeModuleButton->isEnabled());
    p.running = 0;
    p.updateRunState();
    for (zWindow* c : std::initializer_list<zWindow*>{d.reloadButton, d.nameEdit, d.fileEdit, d.browseButton,
                                                      d.autoBox, d.insertButton})
        EXPECT_TRUE(c->isEnabled()) << c->id();
    EXPECT_FALSE(d.folderBrowseButton->isEnabled());  // the folder follows the program (Auto)
}

// With the focus in the dialog the shared tool bar and menus show only what
// applies to it; commands from menus and accelerators reach the program
// window, and the focus ends where the command leaves it.
TEST(ModuleDialog, FocusGraysSharedCommandsAndPassesCommandsOn) {
    DialogFixture f;
    qModuleDlg& d = *f.dlg;
    qProgram& p = *f.p;
    const std::vector<std::pair<int, bool>> menuItems = {
        {8111, false}, {8136, false}, {8201, false}, {8213, false}, {8214, true}, {8301, false}, {8311, false},
        {9801, false}, {8701, false}, {8600, false}, {8643, false}, {8801, false}, {8802, false}, {8411, false},
        {8413, false}, {8412, true}, {8401, true}, {qCM_MESSAGE, true}};
    for (auto [id, stays] : menuItems) f.editMenu.appendItem(id, "item " + std::to_string(id));
    f.frame->activateChild(&p);
    tavSettle();
    for (int item = 0; item < f.toolBar->itemCount(); ++item) f.toolBar->enableButton(item, true);
    for (auto [id, stays] : menuItems) f.editMenu.enableItem(id, true);
    qDocBar docBar(f.frame.get());
    p.bars.docBar = &docBar;
    docBar.enableAll();
    ASSERT_EQ(docBar.enabled(), 1);
    f.frame->activateChild(&d);
    tavSettle();
    ASSERT_EQ(d.isActive, 1);
    EXPECT_EQ(docBar.enabled(), 0);
    p.bars.docBar = nullptr;
    for (int item = 0; item < f.toolBar->itemCount(); ++item)
        EXPECT_EQ((f.toolBar->item(item).state & qTBS_ENABLED) != 0, item < qTB_MODULES || item > qTB_REPLACE_AGAIN)
            << item;
    for (auto [id, stays] : menuItems) EXPECT_EQ(f.editMenu.isItemEnabled(id), stays) << id;
    EXPECT_TRUE(w(d.fileEdit)->hasFocus());  // the top list is shown

    // Message from the menu: the program window closes its bottom area, the
    // dialog keeps the focus.
    const double before = p.bottomFraction;
    ASSERT_GT(before, 0.0);
    EXPECT_EQ(d.onCommand(qCM_MESSAGE, 0), 1);
    EXPECT_EQ(p.bottomFraction, 0.0);
    tavSettle();
    EXPECT_TRUE(w(&d)->isAncestorOf(QApplication::focusWidget()) || w(&d) == QApplication::focusWidget());
    // An accelerator for it opens the area again.
    EXPECT_EQ(d.onCommand(qCM_MESSAGE, 1), 1);
    EXPECT_GT(p.bottomFraction, 0.0);
    // A control's notification is passed on only for the program's commands.
    EXPECT_EQ(d.onCommand(200, 5), 0);
    EXPECT_EQ(d.onCommand(qCM_MESSAGE, 5), 1);
    EXPECT_EQ(p.bottomFraction, 0.0);
    // The run commands leave the focus in the program window.
    EXPECT_EQ(d.onCommand(8405, 0), 1);
    tavSettle();
    QWidget* fw = QApplication::focusWidget();
    EXPECT_TRUE(fw && (w(&p) == fw || w(&p)->isAncestorOf(fw)));
}

// A name typed on the empty row, then Browse clicked and a file chosen:
// the choice is enough, without Enter first. A new entry at the end holds
// the typed name and the chosen file, which loads; the fields show them.
// Chosen without a typed name, the name comes from the file.
TEST(ModuleDialog, BrowseOnTheEmptyRowKeepsTheChosenFile) {
    DialogFixture f;
    qModuleDlg& d = *f.dlg;
    qModuleList& top = *f.p->moduleList;
    d.pane->selectLast();
    QTest::mouseClick(w(d.nameEdit), Qt::LeftButton);
    QTest::keyClicks(w(d.nameEdit), "heat");
    ASSERT_EQ(d.nameTipShown, 1);
    f.ui.answerOpenFile(f.dir + "lib.tav");
    QTest::mouseClick(w(d.browseButton), Qt::LeftButton);
    tavSettle();
    ASSERT_EQ(top.count(), 3);
    EXPECT_EQ(top.entries[2]->name, "heat");
    ASSERT_NE(top.entries[2]->fileName, nullptr);
    EXPECT_EQ(top.entries[2]->fileName->fullPath, "lib.tav");
    EXPECT_TRUE(top.entries[2]->flags & MODULE_FILE_EXISTS);
    EXPECT_EQ(top.modified, 1);
    EXPECT_EQ(d.pane->selected, 2);
    EXPECT_EQ(d.nameEdit->getText(), "heat");
    EXPECT_EQ(d.fileEdit->getText(), "lib.tav");
    EXPECT_EQ(d.nameTipShown, 0);
    EXPECT_FALSE(d.tip->isVisible());

    // Text typed in the File field of the empty row gives way to the choice.
    d.pane->selectLast();
    QTest::mouseClick(w(d.fileEdit), Qt::LeftButton);
    QTest::keyClicks(w(d.fileEdit), "other.tav");
    f.ui.answerOpenFile(f.dir + "lib.tav");
    QTest::mouseClick(w(d.browseButton), Qt::LeftButton);
    tavSettle();
    ASSERT_EQ(top.count(), 4);
    EXPECT_EQ(top.entries[3]->name, "lib");
    EXPECT_EQ(top.entries[3]->fileName->fullPath, "lib.tav");
    EXPECT_EQ(d.fileEdit->getText(), "lib.tav");
    // Cancelled, nothing changes.
    d.pane->selectLast();
    QTest::keyClicks(w(d.nameEdit), "kept");
    f.ui.answerOpenFile("");
    QTest::mouseClick(w(d.browseButton), Qt::LeftButton);
    tavSettle();
    EXPECT_EQ(top.count(), 4);
}

// The File field's path goes through the conversion of every name: the
// entry holds the system's spelling (UTF-8) whether the path was browsed or
// typed (an input method commits é), the field shows the program's
// characters, and a typed path with a character 1252 lacks is refused with
// a box naming it, as is a browsed one, the entry left as it was.
TEST(ModuleDialog, TypedAndBrowsedPathsTakeTheSystemsSpelling) {
    DialogFixture f;
    qModuleDlg& d = *f.dlg;
    qModuleList& top = *f.p->moduleList;
    auto* edit = qobject_cast<QLineEdit*>(w(d.fileEdit));
    ASSERT_NE(edit, nullptr);
    const std::string cafe = "modul\xC3\xA9.tav";
    if (!std::filesystem::exists(f.dir + cafe)) std::filesystem::copy_file(f.dir + "lib.tav", f.dir + cafe);

    // Browsed: the entry keeps the UTF-8 name, the field shows é.
    d.pane->selected = 1;  // U
    d.pane->repaintRow(1, true);
    f.ui.answerOpenFile(f.dir + cafe);
    d.browseButton->click();
    tavSettle();
    ASSERT_EQ(top.count(), 3);
    EXPECT_EQ(top.entries[1]->fileName->fullPath, cafe);
    EXPECT_EQ(edit->text(), QString::fromUtf8(cafe.c_str()));
    EXPECT_EQ(d.fileEdit->getText(), "modul\xE9.tav");

    // Typed: an edit of the shown path is stored as the system spells it.
    const std::string typed = "x" + cafe;
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, "x");
    ASSERT_EQ(d.fileTipShown, 1);
    EXPECT_EQ(d.fileEdit->getText(), "xmodul\xE9.tav");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(top.entries[1]->fileName->fullPath, typed);
    EXPECT_EQ(edit->text(), QString::fromUtf8(typed.c_str()));

    // A character 1252 lacks, typed (committed by an input method, which
    // the field's key filter does not see): refused with its code point,
    // the entry and the field as they were, no box but this one.
    f.ui.clearRequests();
    QTest::keyClicks(edit, "y");
    ASSERT_EQ(d.fileTipShown, 1);
    edit->setText(QString::fromUtf8("\xD0\xB4" ".tav"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(f.ui.requests().size(), 1u);
    EXPECT_EQ(f.ui.requests()[0].text, "Module file: the name holds U+0434, which Windows-1252 lacks   ");
    EXPECT_EQ(top.entries[1]->fileName->fullPath, typed);
    EXPECT_EQ(edit->text(), QString::fromUtf8(typed.c_str()));

    // Browsed: refused as FOPENDLG refuses it.
    f.ui.clearRequests();
    const int before = top.count();
    f.ui.answerOpenFile(f.dir + "\xC5\x9D.tav");
    d.browseButton->click();
    tavSettle();
    EXPECT_EQ(top.count(), before);
    EXPECT_EQ(top.entries[1]->fileName->fullPath, typed);
    ASSERT_EQ(f.ui.requests().size(), 2u);  // the dialog, then the box
    EXPECT_EQ(f.ui.requests()[1].text, "Module file: the chosen name holds a character Windows-1252 lacks   ");
}

// The selected row is drawn in the list's selection colours: every pixel of
// its band, letters and all, lies between the highlight and the
// highlighted-text colours, channel by channel (anti-aliased letters blend
// the two), and its letters take as many pixels as they do on the row
// unselected (no box of another colour behind them). An inverted row
// showed its black letters in the highlight's complement, an orange red on
// the blue.
TEST(ModuleDialog, TheSelectedRowTakesTheListsSelectionColours) {
    DialogFixture f;
    qModuleDlg& d = *f.dlg;
    const zColor hl = zApp::instance().sysColor(zCOLOR_HIGHLIGHT);
    const zColor text = zApp::instance().sysColor(zCOLOR_HIGHLIGHTTEXT);
    ASSERT_NE(hl, d.pane->backgroundColor());
    auto between = [](int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); };
    const int y0 = 2 + d.pane->rowOf(1) * d.pane->rowHeight;
    const int right = d.pane->clientRect().right;
    // The letters of U's row unselected: the pixels that are not background.
    d.pane->selected = 0;
    d.pane->hasFocus = 0;
    d.pane->invalidate();
    tavSettle();
    int inkUnselected = 0;
    {
        const zBitmap img = d.pane->grab();
        ASSERT_LE(right, img.width());
        for (int y = y0 + 1; y < y0 + d.pane->rowHeight; ++y)
            for (int x = 0; x < right; ++x)
                if (x < d.pane->nameColumnWidth - 1 || x > d.pane->nameColumnWidth)
                    inkUnselected += img.pixel(x, y) != d.pane->backgroundColor();
    }
    ASSERT_GT(inkUnselected, 10);
    for (bool focused : {true, false}) {
        SCOPED_TRACE(focused);
        d.pane->selected = 1;  // U, whose file exists
        d.pane->hasFocus = focused ? 1 : 0;
        d.pane->invalidate();
        tavSettle();
        const zBitmap img = d.pane->grab();
        int wrong = 0, background = 0, letters = 0, ink = 0;
        // Inside the focus frame's lines, left of the divider and right of it.
        for (int y = y0 + 1; y < y0 + d.pane->rowHeight; ++y)
            for (int x = 0; x < right; ++x) {
                if (x >= d.pane->nameColumnWidth - 1 && x <= d.pane->nameColumnWidth) continue;
                const zColor c = img.pixel(x, y);
                background += c == hl;
                letters += c == text;
                ink += c != hl;
                if (!between(zRed(c), zRed(hl), zRed(text)) || !between(zGreen(c), zGreen(hl), zGreen(text)) ||
                    !between(zBlue(c), zBlue(hl), zBlue(text)))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(background, 100);
        EXPECT_GT(letters, 5);
        EXPECT_NEAR(ink, inkUnselected, inkUnselected / 10);
    }
}

// Every button and box of the dialog has a mnemonic of its own, and Alt
// with it presses it while the focus is in the dialog: Alt+O opens the
// selected module, with the folder's Browse enabled (Auto off) and the
// frame's Options menu on the bar; outside the dialog it opens the menu.
TEST(ModuleDialog, EveryMnemonicIsItsOwnAndPressesItsButton) {
    DialogFixture f;
    qModuleDlg& d = *f.dlg;
    std::map<QChar, QString> seen;
    for (QAbstractButton* b : w(&d)->findChildren<QAbstractButton*>()) {
        const QString t = b->text();
        const qsizetype amp = t.indexOf('&');
        if (amp < 0 || amp + 1 >= t.size()) continue;
        const QChar letter = t[amp + 1].toUpper();
        EXPECT_FALSE(seen.count(letter)) << letter.toLatin1() << " in " << seen[letter].toStdString() << " and "
                                         << t.toStdString();
        seen[letter] = t;
    }
    EXPECT_GE(seen.size(), 7u);
    // The frame's menu bar has the letter too.
    zMenu options("&Options");
    options.appendItem(9990, "&Editor...");
    f.frame->addMenu(&options);
    f.frame->activateChild(&d);
    tavSettle();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w(&d)->window()));
    d.autoBox->click();
    ASSERT_TRUE(d.folderBrowseButton->isEnabled());
    int asked = -1;
    f.openModulesAsked(asked);
    d.pane->selected = 1;
    d.fileEdit->setFocus();
    tavSettle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked == 1; }, 10000));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // With the focus outside the dialog Alt+O is the menu's.
    tavSettle();
    f.p->setFocus();
    tavSettle();
    ASSERT_FALSE(w(&d)->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 10000));
    QApplication::activePopupWidget()->close();
    tavSettle();
    EXPECT_EQ(asked, 1);
}

// The name tip lives in the dialog: moving the dialog carries it along at
// its offset from the dialog's top left.
TEST(ModuleDialog, NameTipFollowsTheDialog) {
    DialogFixture f;
    qModuleDlg& d = *f.dlg;
    QTest::keyClick(w(d.nameEdit), Qt::Key_X);
    tavSettle();
    ASSERT_EQ(d.nameTipShown, 1);
    QWidget* tip = w(d.tip);
    ASSERT_TRUE(tip->isVisible());
    QWidget* client = tip->parentWidget();
    EXPECT_EQ(tip->pos(), QPoint(d.nameTipX, d.nameTipY));
    const QPoint before = tip->mapToGlobal(QPoint(0, 0));
    w(&d)->move(w(&d)->pos() + QPoint(37, 21));
    tavSettle();
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->mapToGlobal(QPoint(0, 0)) - before, QPoint(37, 21));
    EXPECT_EQ(tip->mapToGlobal(QPoint(0, 0)) - client->mapToGlobal(QPoint(0, 0)), QPoint(d.nameTipX, d.nameTipY));
}

}  // namespace

