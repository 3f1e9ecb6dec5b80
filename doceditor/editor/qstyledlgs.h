// The two style dialogs. Style (resource 4125) picks the style of the
// selected paragraphs from the document's eight style names. Define Styles
// (resource 4126) edits a working copy of the document's style table - a
// style's paragraph attributes through the Paragraph Format dialog, its
// character attributes through the Character Format dialog - and loads or
// saves the whole table as a style file (".sty"). Neither changes the
// document: the Format Style and Define Styles commands apply the result.
// A font or colour a style takes on is added to the document's tables at
// once, and stays there even when Define Styles is cancelled.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "docmodel/qstyletable.h"
#include "platform/qt/zformdialog.h"
#include "ui/qformdialog.h"

class qFontTable;
class qColorTable;

class qFormatStyleDlg : public qFormDialog {
public:
    enum : int { kList = 100 };
    // current: the style to select (-1, mixed: none). With run set the
    // dialog runs at once.
    qFormatStyleDlg(zWindow* parent, int current, bool run = true);
    ~qFormatStyleDlg() override;
    int run();
    bool ok() const { return modalResult() == zIDOK; }
    bool built() const { return list_ && list_->exists(); }
    // A double click chooses the style and ends the dialog with OK.
    void onStyleDoubleClick();
    zListBox* list() const { return list_.get(); }

    int32_t styleIndex = -1;  // the selection; after OK the style to apply

private:
    std::unique_ptr<zListBox> list_;
};

class qFormatDefStyleDlg : public qFormDialog {
public:
    enum : int { kList = 100, kLoad = 101, kSave = 102, kParagraph = 103, kCharacter = 104 };
    static constexpr const char* kDefaultStyleFile = "Default.sty";
    // current: the style to select (-1: none); table: the document's
    // styles, copied; fonts and colours: the document's tables (a style's
    // new font or colour is added there). With run set the dialog runs at
    // once.
    qFormatDefStyleDlg(zWindow* parent, int current, const qStyleTable& table, qFontTable* fonts,
                       qColorTable* colors, bool useInches, bool run = true);
    ~qFormatDefStyleDlg() override;
    int run();
    bool ok() const { return modalResult() == zIDOK; }
    bool built() const { return built_; }

    void onParagraph();
    void onCharacter();
    void onLoad();
    void onSave();
    // The list's style, or style 0 when none is selected.
    int selectedStyle() const;
    // The name the Load and Save forms open with.
    std::string startFileName() const;

    qFontTable* fontTable;
    qColorTable* colorTable;
    int32_t useInches;
    double tabLimit;
    qStyleTable styles;
    std::string styleFilePath;

    zListBox* list() const { return list_.get(); }

private:
    bool built_ = false;
    int32_t selected_ = -1;
    std::unique_ptr<zListBox> list_;
    std::unique_ptr<zPushButton> load_, save_, paragraph_, character_;
};

const zDlgResource& qFormatStyleDialogResource();
const zDlgResource& qFormatDefStyleDialogResource();
