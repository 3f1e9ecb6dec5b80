// The Personal Dictionaries dialog offscreen, through its real modal run:
// the dictionaries of the folder listed, entries added (no second list
// entry), removed (and the message for a word not there), a new dictionary
// replacing one whose name differs only in case (No keeps everything, Yes
// keeps the old file as ".~dc"; a failed rename deletes nothing), a file
// deleted behind the dialog's back made again, and a name that is not a
// plain file name refused with its message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/zapp.h"
#include "platform/qui.h"
#include "shell/qdictdlg.h"
#include "shell/qdictionaryoptions.h"
#include "shell/qpersonaldict.h"
#include "shell/qspellengine.h"
#include "tests/common/dialogtest.h"
#include "tests/common/settle.h"
#include "tests/common/tavtest.h"
#include "tests/common/uirequests.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

namespace {


class DictDialog : public ::testing::Test {
protected:
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    std::string folder = tavTmpPath("dicts") + "/";
    qDictionaryOptions options;
    int32_t handle = 0;

    void SetUp() override {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(writePersonalDict(folder + "alpha.dct", {{"colour", "color"}, {"zeta", ""}}));
        ASSERT_TRUE(writePersonalDict(folder + "beta.dct", {}));
        options.name = "alpha";
        WRSinit(1, handle);
    }
    void TearDown() override { WRSterminate(handle); }

    // Runs the dialog; act works on it while it runs, then it is closed.
    bool run(const std::function<void(qDictDlg&)>& act) {
        bool acted = false;
        QTimer::singleShot(0, [&] {
            qDictDlg* d = qDictDlg::running();
            if (!d) return;
            acted = true;
            act(*d);
            d->endDialog(zIDCANCEL);
        });
        qDictDlg dlg(handle, folder, options);
        tavSettle();
        return acted;
    }
    static std::vector<std::string> listed(zStringList& l) {
        std::vector<std::string> out;
        for (int i = 0; i < l.count(); ++i) out.push_back(l.itemText(i));
        return out;
    }
    static void typeEntry(qDictDlg& d, const char* word, const char* correction) {
        QLineEdit* e = static_cast<QLineEdit*>(d.controlWidget(qDictDlg::kEntryBox));
        e->selectAll();
        QTest::keyClicks(e, word);
        QLineEdit* c = static_cast<QLineEdit*>(d.controlWidget(qDictDlg::kCorrection));
        c->selectAll();
        if (*correction) QTest::keyClicks(c, correction);
        else QTest::keyClick(c, Qt::Key_Delete);
    }
    static void click(qDictDlg& d, int id) { QTest::mouseClick(d.controlWidget(id), Qt::LeftButton); }
    // The New dialog answered with name once it runs.
    static void answerNew(const char* name) {
        QTimer::singleShot(0, [name] {
            QWidget* w = dialogtest::modalDialog("New Personal Dictionary");
            ASSERT_NE(w, nullptr);
            QLineEdit* e = w->findChild<QLineEdit*>();
            ASSERT_NE(e, nullptr);
            QTest::keyClicks(e, name);
            QTest::keyClick(e, Qt::Key_Return);
        });
    }
    std::vector<std::string> messages() const { return tavBoxLines(ui); }
};

TEST_F(DictDialog, EntriesAddedAndRemoved) {
    ASSERT_TRUE(run([&](qDictDlg& d) {
        EXPECT_EQ(d.text(), "Personal Dictionaries");
        EXPECT_EQ(listed(*d.dictionaryList()), (std::vector<std::string>{"alpha", "beta"}));
        EXPECT_EQ(d.dictionaryList()->selection(), 0);
        EXPECT_EQ(listed(*d.entryList()), (std::vector<std::string>{"colour", "zeta"}));
        EXPECT_EQ(d.entryBox()->getText(), "colour");
        EXPECT_EQ(d.correctionBox()->getText(), "color");
        typeEntry(d, "grey", "gray");
        click(d, qDictDlg::kAddButton);
        typeEntry(d, "grey", "gray");
        click(d, qDictDlg::kAddButton);
        EXPECT_EQ(listed(*d.entryList()), (std::vector<std::string>{"colour", "grey", "zeta"}));
        typeEntry(d, "nothere", "");
        click(d, qDictDlg::kRemoveButton);
        EXPECT_EQ(messages(), std::vector<std::string>{"Tavoret|Word not in dictionary.  "});
        EXPECT_EQ(listed(*d.entryList()), (std::vector<std::string>{"colour", "grey", "zeta"}));
        typeEntry(d, "zeta", "");
        click(d, qDictDlg::kRemoveButton);
        EXPECT_EQ(listed(*d.entryList()), (std::vector<std::string>{"colour", "grey"}));
        EXPECT_EQ(d.entryBox()->getText(), "");
        // Choosing a line shows its correction.
        QListWidget* l = static_cast<QListWidget*>(d.controlWidget(qDictDlg::kEntryList));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(1)).center());
        EXPECT_EQ(d.entryBox()->getText(), "grey");
        EXPECT_EQ(d.correctionBox()->getText(), "gray");
    }));
    EXPECT_EQ(tavFileBytes(folder + "alpha.dct"), std::string(kPersonalDictHeader) + "\ncolour\tcolor\ngrey\tgray\n");
    EXPECT_EQ(options.name, "alpha");
}

// A name that differs only in case asks to replace: No keeps everything,
// Yes keeps the old file under ".~dc" and starts an empty dictionary.
TEST_F(DictDialog, CreateNewReplacesOnlyOnYes) {
    ASSERT_TRUE(run([&](qDictDlg& d) {
        const int16_t before = d.dictId;
        ui.answerButton(qIDNO);
        answerNew("Alpha");
        click(d, qDictDlg::kCreateNew);
        EXPECT_EQ(messages(), std::vector<std::string>{"Tavoret|Dictionary \"Alpha\" already exists.\nReplace with new?  "});
        EXPECT_EQ(d.currentName, "alpha");
        EXPECT_EQ(d.dictId, before);
        EXPECT_EQ(listed(*d.dictionaryList()), (std::vector<std::string>{"alpha", "beta"}));
        EXPECT_EQ(listed(*d.entryList()), (std::vector<std::string>{"colour", "zeta"}));
        ui.answerButton(qIDYES);
        answerNew("Alpha");
        click(d, qDictDlg::kCreateNew);
        EXPECT_EQ(d.currentName, "Alpha");
        EXPECT_EQ(listed(*d.dictionaryList()), (std::vector<std::string>{"Alpha", "beta"}));
        EXPECT_EQ(d.dictionaryList()->selection(), 0);
        EXPECT_EQ(listed(*d.entryList()), std::vector<std::string>{});
    }));
    EXPECT_EQ(options.name, "Alpha");
    EXPECT_FALSE(std::filesystem::exists(folder + "alpha.dct"));
    EXPECT_EQ(tavFileBytes(folder + "Alpha.dct"), std::string(kPersonalDictHeader) + "\n");
    EXPECT_EQ(tavFileBytes(folder + "alpha.~dc"), std::string(kPersonalDictHeader) + "\ncolour\tcolor\nzeta\t\n");
}

// When the old file cannot be kept, nothing is deleted.
TEST_F(DictDialog, FailedRenameDeletesNothing) {
    std::filesystem::create_directories(folder + "beta.~dc/full");
    ASSERT_TRUE(run([&](qDictDlg& d) {
        ui.answerButton(qIDYES);
        answerNew("beta");
        click(d, qDictDlg::kCreateNew);
        EXPECT_EQ(d.currentName, "alpha");
    }));
    EXPECT_TRUE(std::filesystem::exists(folder + "beta.dct"));
    EXPECT_EQ(messages().back(), "Tavoret|Cannot open dictionary \"beta\"  ");
}

TEST_F(DictDialog, DeletedFileIsMadeAgainAndBadNamesAreRefused) {
    ASSERT_TRUE(run([&](qDictDlg& d) {
        std::filesystem::remove(folder + "beta.dct");
        QComboBox* c = static_cast<QComboBox*>(d.controlWidget(qDictDlg::kDictionaryList));
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Down);
        EXPECT_EQ(d.currentName, "beta");
        EXPECT_NE(d.dictId, 0);
        EXPECT_EQ(tavFileBytes(folder + "beta.dct"), std::string(kPersonalDictHeader) + "\n");
        answerNew("../evil");
        click(d, qDictDlg::kCreateNew);
        EXPECT_EQ(messages(), std::vector<std::string>{"Tavoret|Cannot open dictionary \"../evil\"  "});
        EXPECT_EQ(d.currentName, "beta");
    }));
    EXPECT_EQ(options.name, "beta");
    EXPECT_FALSE(std::filesystem::exists(tavTmpPath("evil.dct")));
}

// The first run: the options' dictionary has no file yet; it is listed
// and made empty (not a file named ".dct").
TEST_F(DictDialog, FirstRunMakesTheNamedDictionary) {
    std::filesystem::remove_all(folder);
    options.name = "custom";
    ASSERT_TRUE(run([&](qDictDlg& d) {
        EXPECT_EQ(listed(*d.dictionaryList()), std::vector<std::string>{"custom"});
        EXPECT_EQ(d.dictionaryList()->selection(), 0);
        EXPECT_NE(d.dictId, 0);
    }));
    EXPECT_EQ(tavFileBytes(folder + "custom.dct"), std::string(kPersonalDictHeader) + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder + ".dct"));
    EXPECT_TRUE(messages().empty());
}

// A first dictionary that cannot be opened: the message, and no dialog.
TEST_F(DictDialog, FirstDictionaryUnopenable) {
    options.name = "bad\x01name";
    EXPECT_FALSE(run([](qDictDlg&) {}));
    EXPECT_EQ(messages(), std::vector<std::string>{"Tavoret|Cannot open dictionary \"bad\x01name\"  "});
}

}  // namespace
