// The Axes dialog (resource 4135, "Axes") and the Ticks dialog (resource
// 4136, "Ticks"). A graph or an image has four axis lines: left and right
// belong to the vertical direction's axes record, bottom and top to the
// horizontal one's. Axes sets which lines are drawn and where (at the end
// of the other scale or at a typed value), and the width and colour of all
// of them; Ticks sets the major and minor tick marks of each line and their
// sizes and widths. Both take the vertical axes record first; their four
// rows are, in order, left, bottom, right and top.
//
// Like every attribute dialog of a graph they run inside their constructor,
// write the caller's All state when they close and the records only after
// OK (the All buttons: qgraphscalesdlg.h).
#pragma once

#include <memory>
#include <string>

#include "platform/qt/zformdialog.h"
#include "platform/qt/zpictureedit.h"
#include "ui/qformdialog.h"

class qColorComboBox;
class qDocInfo;
class qDoubleComboBox;
struct qGraphAxes;
struct qGraphAxis;
struct qGraphStyle;

// The axis line of row `line` (0 left, 1 bottom, 2 right, 3 top).
qGraphAxis& axisLineOf(qGraphAxes& yAxes, qGraphAxes& xAxes, int line);

class qGraphAxesDlg : public qFormDialog {
public:
    // The left row's ids; each further row's are 10 higher.
    enum : int { kShow = 101, kAtEnd = 102, kAtValue = 103, kPosition = 104 };
    enum : int { kWidth = 141, kColor = 142, kCustom = 143 };
    static constexpr const char* kPositionPicture = "[0-9eE+'-'.](16)";

    qGraphAxesDlg(zWindow* parent, qGraphAxes& yAxes, qGraphAxes& xAxes, qGraphStyle& style, qDocInfo& doc,
                  int& allState, bool run = true);
    ~qGraphAxesDlg() override;

    int run();
    bool built() const { return built_; }
    // The position texts checked before OK: false (the dialog stays, the
    // first bad edit focused) after a message.
    bool validate();
    void onOK() override;
    void onCancel() override;

    zCheckBox* showBox(int line) const;
    zRadioGroup* radios(int line) const;
    zPictureEdit* positionEdit(int line) const;
    qColorComboBox* colorBox() const { return colorBox_.get(); }

private:
    struct Line;
    void applyShowRule(int line);
    void takeResults();

    qGraphAxes& yAxes_;
    qGraphAxes& xAxes_;
    qGraphStyle& style_;
    qDocInfo& doc_;
    int& allState_;
    int all_ = 0;
    bool built_ = false;
    std::unique_ptr<Line> lines_[4];
    double width_ = 0;
    int color_ = 0;
    std::unique_ptr<qDoubleComboBox> widthBox_;
    std::unique_ptr<zPushButton> customButton_, allAccept_, allCancel_;
    std::unique_ptr<qColorComboBox> colorBox_;
};

class qGraphTicksDlg : public qFormDialog {
public:
    // The left row's ids (the major check box, its first radio - In, Out,
    // Cross follow -, the minor check box and its first radio); each
    // further row's are 10 higher.
    enum : int { kMajor = 102, kMajorIn = 103, kMinor = 106, kMinorIn = 107 };
    enum : int { kMajorSize = 141, kMajorWidth = 142, kMinorSize = 143, kMinorWidth = 144 };

    qGraphTicksDlg(zWindow* parent, qGraphAxes& yAxes, qGraphAxes& xAxes, qGraphStyle& style, int& allState,
                   bool run = true);
    ~qGraphTicksDlg() override;

    int run();
    bool built() const { return built_; }
    void onOK() override;
    void onCancel() override;

    // family 0: major ticks, 1: minor ticks.
    zCheckBox* tickBox(int line, int family) const;
    zRadioGroup* radios(int line, int family) const;

private:
    struct Family;
    void applyShowRule(int line, int family);
    void takeResults();

    qGraphAxes& yAxes_;
    qGraphAxes& xAxes_;
    qGraphStyle& style_;
    int& allState_;
    int all_ = 0;
    bool built_ = false;
    std::unique_ptr<Family> families_[4][2];
    double lengths_[4] = {};  // major size, major width, minor size, minor width
    std::unique_ptr<qDoubleComboBox> lengthBoxes_[4];
    std::unique_ptr<zPushButton> allAccept_, allCancel_;
};

const zDlgResource& qGraphAxesDialogResource();
const zDlgResource& qGraphTicksDialogResource();
