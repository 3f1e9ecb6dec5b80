// The Paragraph Format dialog (resource 4123, "Paragraph Format"):
// alignment, the three indents, the tab stops, spacing before, after and
// between lines, and the two keep options, on a copy of a paragraph-
// attribute record with a mask of the fields that differ over the
// selection. After OK the record holds the choices and the mask the fields
// to leave alone. Lengths show in centimetres, or inches with the
// document's inch setting; the record keeps millimetres.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "docmodel/qparaattr.h"
#include "platform/qt/zcombobox.h"
#include "platform/qt/zformdialog.h"
#include "platform/qt/zpictureedit.h"
#include "platform/qt/ztristatebox.h"
#include "ui/qformdialog.h"

class qFormatParaDlg : public qFormDialog {
public:
    enum : int {
        kAlignNone = 100, kAlignLeft = 101, kAlignCenter = 102, kAlignRight = 103, kJustify = 104,
        kLeftIndent = 105, kRightIndent = 106, kFirstIndent = 107, kTabList = 108,
        kTabLeft = 109, kTabCenter = 110, kTabRight = 111, kSet = 112, kClear = 113, kClearAll = 114,
        kBefore = 115, kAfter = 116, kLineSpacing = 117, kKeepWithNext = 118, kKeepTogether = 119,
    };
    static constexpr const char* kIndentPicture = "[0-9'-'.][0-9.](5)";
    static constexpr const char* kSpacingPicture = "##";
    static constexpr const char* kTabPicture = "-##############.###############";

    // attr and mask (PAM_ bits of the fields mixed on entry) are copied;
    // leftMargin and rightEdge (page width less the right margin) in mm
    // bound the tab stops to the text width. With run set the dialog runs
    // at once.
    qFormatParaDlg(zWindow* parent, const qParaAttr& attr, uint16_t mask, double leftMargin, double rightEdge,
                   bool useInches, bool run = true);
    ~qFormatParaDlg() override;

    int run();
    bool ok() const { return modalResult() == zIDOK; }
    bool built() const { return built_; }

    // The end-of-dialog check; false (a message shown, the focus on the
    // field) keeps the dialog open.
    bool validate();
    void onOK() override;
    void fillTabList();
    void onTabSelected();
    void onSetTab();
    void onClearTab();
    void onClearAllTabs();

    int32_t tabKind = kTabLeft;
    float leftValue = 0, rightValue = 0, firstValue = 0;
    std::string leftText, rightText, firstText;
    qParaAttr attr;
    uint16_t mask = 0;
    int32_t tabsChanged = 0;
    double tabMin = 0, tabMax = 0;
    double indentMin = -100, indentMax = 100;

    zComboBoxFull* tabList() const { return tabList_.get(); }
    zPictureEdit* edit(int id) const;
    zTriStateBox* keepBox(int id) const { return id == kKeepWithNext ? keepNext_.get() : keepTogether_.get(); }

private:
    void takeResults();

    bool built_ = false;
    bool inches_ = false;
    qParaAttr entry_;
    uint16_t entryMask_ = 0;
    int alignment_ = kAlignNone;
    int keepNext_v = 0, keepTogether_v = 0;
    std::string beforeText_, afterText_, spacingText_;
    std::unique_ptr<zRadioGroup> alignGroup_, tabKindGroup_;
    std::unique_ptr<zPictureEdit> left_, right_, first_, before_, after_, spacing_;
    std::unique_ptr<zComboBoxFull> tabList_;
    std::unique_ptr<zPushButton> set_, clear_, clearAll_;
    std::unique_ptr<zTriStateBox> keepNext_, keepTogether_;
};

const zDlgResource& qFormatParaDialogResource();
