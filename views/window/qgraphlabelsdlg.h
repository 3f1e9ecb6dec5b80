// The Tick Labels dialog (resource 4137, "Tick Labels") and the Grid dialog
// (resource 4138, "Grid"). Tick Labels sets, for each of the four axis
// lines, whether its tick values are printed, their format, precision and
// factor, which labels are left out where other lines cross, and the font
// of all tick labels; Grid sets where grid lines are drawn in each
// direction and the style, width and colour of the major and the minor
// grid lines. Both take the vertical axes record first; their rows are, in
// order, left, bottom, right and top (axisLineOf, qgraphaxesdlg.h).
//
// Like every attribute dialog of a graph they run inside their constructor,
// write the caller's All state when they close and the records only after
// OK (the All buttons: qgraphscalesdlg.h).
#pragma once

#include <memory>
#include <string>

#include "platform/qt/zcombobox.h"
#include "platform/qt/zformdialog.h"
#include "platform/qt/zpictureedit.h"
#include "ui/qcolorbox.h"
#include "ui/qfontdlg.h"
#include "ui/qformdialog.h"

class qDocInfo;
class qDoubleComboBox;
struct qGraphAxes;
struct qGraphStyle;

class qGraphLabelsDlg : public qFormDialog {
public:
    // The left group's ids; each further group's are 10 higher.
    enum : int { kFormat = 101, kPrecision = 102, kFactor = 103, kShow = 104, kSkipFirst = 105, kSkipSecond = 106 };
    enum : int { kFont = 141 };
    static constexpr const char* kFactorPicture = "[0-9eE+'-'.](16)";
    static constexpr const char* kPrecisionPicture = "##";

    qGraphLabelsDlg(zWindow* parent, qGraphAxes& yAxes, qGraphAxes& xAxes, qGraphStyle& style, qDocInfo& doc,
                    int& allState, bool run = true);
    ~qGraphLabelsDlg() override;

    int run();
    bool built() const { return built_; }
    // The factor texts checked before OK: false (the dialog stays, the
    // first bad edit focused) after a message.
    bool validate();
    void onOK() override;
    void onCancel() override;
    // The Font button: the Font dialog on the font choice.
    void onFont();

    zCheckBox* showBox(int line) const;
    zPictureEdit* factorEdit(int line) const;
    zPictureEdit* precisionEdit(int line) const;
    zComboBoxStatic* formatBox(int line) const;
    // The font choice as the Font dialog edits it.
    const qFontRecord& fontChoice() const { return font_; }

private:
    struct Line;
    void takeResults();

    qGraphAxes& yAxes_;
    qGraphAxes& xAxes_;
    qGraphStyle& style_;
    qDocInfo& doc_;
    int& allState_;
    int all_ = 0;
    bool built_ = false;
    std::unique_ptr<Line> lines_[4];
    qFontRecord font_;
    qColorPalette fontColors_;
    std::unique_ptr<zPushButton> fontButton_, allAccept_, allCancel_;
};

class qGraphGridDlg : public qFormDialog {
public:
    enum : int { kHorizontalMajor = 101, kHorizontalMinor = 102, kVerticalMajor = 111, kVerticalMinor = 112 };
    // The major grid's ids; the minor grid's are 10 higher.
    enum : int { kStyle = 121, kWidth = 122, kColor = 123, kCustom = 124 };

    qGraphGridDlg(zWindow* parent, qGraphAxes& yAxes, qGraphAxes& xAxes, qGraphStyle& style, qDocInfo& doc,
                  int& allState, bool run = true);
    ~qGraphGridDlg() override;

    int run();
    bool built() const { return built_; }
    void onOK() override;
    void onCancel() override;

    zCheckBox* gridBox(int id) const;
    // family 0: major grid, 1: minor grid.
    qColorComboBox* colorBox(int family) const { return colorBoxes_[family].get(); }

private:
    void takeResults();

    qGraphAxes& yAxes_;
    qGraphAxes& xAxes_;
    qGraphStyle& style_;
    qDocInfo& doc_;
    int& allState_;
    int all_ = 0;
    bool built_ = false;
    int checks_[4] = {};  // Y major, Y minor, X major, X minor
    int styles_[2] = {}, colors_[2] = {};
    double widths_[2] = {};
    std::unique_ptr<zCheckBox> boxes_[4];
    std::unique_ptr<zComboBoxStatic> styleBoxes_[2];
    std::unique_ptr<qDoubleComboBox> widthBoxes_[2];
    std::unique_ptr<zPushButton> customButtons_[2];
    std::unique_ptr<qColorComboBox> colorBoxes_[2];
    std::unique_ptr<zPushButton> allAccept_, allCancel_;
};

const zDlgResource& qGraphLabelsDialogResource();
const zDlgResource& qGraphGridDialogResource();
