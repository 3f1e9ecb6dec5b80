// The Titles dialog (resource 4134, "Titles"): the four titles around the
// plot, which of them are shown, whether the left and right ones stand
// upright, and the title font. The Legend dialog (resource 4139, "Legend"):
// whether and where the legend is drawn - inside or outside the plot, its
// corner or centre and an offset - its orientation, border, colours,
// shadow and font. Both write their records only after OK and leave the
// All state for the Graph dialog.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/qt/zcombobox.h"
#include "platform/qt/zformdialog.h"
#include "platform/qt/zpictureedit.h"
#include "ui/qformdialog.h"
#include "views/window/qgraphdlgutil.h"

class qColorComboBox;
class qDocInfo;
struct qGraphLegend;
struct qGraphStyle;
struct qGraphTitles;

class qGraphTitlesDlg : public qFormDialog {
public:
    // Check box of a title, its edit one higher: left, bottom, right, top.
    enum : int {
        kLeft = 101, kBottom = 103, kRight = 105, kTop = 107, kFont = 110, kLeftUpright = 111, kRightUpright = 115,
    };

    // Opens the dialog over the titles and the style's title font; with run
    // set it runs at once.
    qGraphTitlesDlg(zWindow* parent, qGraphTitles& titles, qGraphStyle& style, qDocInfo& doc, int& allState,
                    bool run = true);
    ~qGraphTitlesDlg() override;

    int run();
    bool built() const { return built_; }
    void onOK() override;
    void onCancel() override;

    // which: 0 left, 1 bottom, 2 right, 3 top.
    zEditLine* edit(int which) const { return edits_[which].get(); }
    zCheckBox* shownBox(int which) const { return shown_[which].get(); }
    qGraphFontChoice& fontChoice() { return font_; }

private:
    void storeRecords();

    qGraphTitles& titles_;
    qGraphStyle& style_;
    qDocInfo& doc_;
    int& allState_;
    int all_ = 0;
    bool built_ = false;
    std::string texts_[4];
    int32_t shownBits_[4] = {}, upright_[2] = {};
    qGraphFontChoice font_;
    std::unique_ptr<zEditLine> edits_[4];
    std::unique_ptr<zCheckBox> shown_[4], uprightBoxes_[2];
    std::unique_ptr<zPushButton> fontButton_, allAccept_, allCancel_;
};

class qGraphLegendDlg : public qFormDialog {
public:
    enum : int {
        kShow = 100, kVertical = 102, kHorizontal = 103, kBorder = 105, kBorderColor = 106, kBorderCustom = 107,
        kBackground = 108, kBackCustom = 109, kFont = 110, kShadow = 111, kInside = 113, kTop = 114, kMiddle = 115,
        kBottom = 116, kLeft = 117, kCenter = 118, kRight = 119, kYOffset = 120, kXOffset = 121,
    };
    static constexpr const char* kOffsetPicture = "-##.##";

    qGraphLegendDlg(zWindow* parent, qGraphLegend& legend, qDocInfo& doc, int& allState, bool run = true);
    ~qGraphLegendDlg() override;

    int run();
    bool built() const { return built_; }
    void onOK() override;
    void onCancel() override;
    // A position radio was chosen: the offsets start again from 0.
    void onPosition();

    zPictureEdit* xOffsetEdit() const { return xOffset_.get(); }
    zPictureEdit* yOffsetEdit() const { return yOffset_.get(); }
    qGraphFontChoice& fontChoice() { return font_; }

private:
    void storeRecord();

    qGraphLegend& legend_;
    qDocInfo& doc_;
    int& allState_;
    int all_ = 0;
    bool built_ = false;
    int32_t shown_ = 0, inside_ = 0, shadow_ = 0, border_ = 0;
    int32_t orientation_ = kVertical, vertical_ = kTop, horizontal_ = kLeft;
    std::string xText_, yText_;
    double xShown_ = 0, yShown_ = 0;  // what the offset edits read on entry
    qGraphColorChoice borderColor_, backColor_;
    qGraphFontChoice font_;
    std::unique_ptr<zCheckBox> showBox_, insideBox_, shadowBox_;
    std::unique_ptr<zRadioGroup> orientationGroup_, verticalGroup_, horizontalGroup_;
    std::unique_ptr<zPictureEdit> xOffset_, yOffset_;
    std::unique_ptr<zComboBoxStatic> borderBox_;
    std::unique_ptr<zPushButton> borderCustom_, backCustom_, fontButton_, allAccept_, allCancel_;
    std::unique_ptr<qColorComboBox> borderColorBox_, backColorBox_;
};

const zDlgResource& qGraphTitlesDialogResource();
const zDlgResource& qGraphLegendDialogResource();
