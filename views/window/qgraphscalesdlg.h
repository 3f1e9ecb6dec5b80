// The Scales dialog (resource 4133, "Scales"): for the vertical and the
// horizontal scale of a graph whether the range is automatic, From, To and
// By (typed, or By computed), the sub-divisions and whether the scale is
// logarithmic. A logarithmic scale keeps decimal exponents in its record;
// the dialog shows and takes plain values and converts both ways.
//
// The graph's attribute dialogs share two "All" buttons: the one beside OK
// accepts this dialog and the Graph dialog in one press, the one beside
// Cancel abandons both; the caller reads the All state afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/qt/zformdialog.h"
#include "platform/qt/zpictureedit.h"
#include "ui/qformdialog.h"

class qGraph;
struct qGraphScale;

// The All state an attribute dialog leaves: 0, 1 (OK all), -1 (Cancel all).
enum : int { kAllAccept = 198, kAllCancel = 199 };

class qGraphScalesDlg : public qFormDialog {
public:
    // Y ids; the X scale's are 10 higher.
    enum : int { kAutomatic = 101, kFrom = 102, kTo = 103, kBy = 104, kSubDivisions = 105, kLog = 106, kAutoBy = 107 };
    static constexpr const char* kNumberPicture = "[0-9eE+'-'.](16)";
    static constexpr const char* kSubDivisionPicture = "##";

    // Opens the dialog over both scales of the graph (its layout up to
    // date); with run set it runs at once. allState is written when the
    // dialog closes, the records only after OK.
    qGraphScalesDlg(zWindow* parent, qGraph& graph, qGraphScale& yScale, qGraphScale& xScale, int& allState,
                    bool run = true);
    ~qGraphScalesDlg() override;

    int run();
    bool built() const { return built_; }
    // The end-of-dialog checks of the number texts: false (the dialog
    // stays) after a message.
    bool validate();
    void onOK() override;
    void onCancel() override;

    // side 0: Y, 1: X.
    zPictureEdit* edit(int side, int which) const;  // which: 0 From, 1 To, 2 By, 3 sub-divisions
    zCheckBox* box(int id) const;

private:
    struct Side;
    void loadSide(int side);
    void onAutomaticOrLog(int side);
    void onLimitTyped(int side, bool by);
    void onAutoBy(int side);
    void storeSide(int side);

    qGraph& graph_;
    int& allState_;
    int all_ = 0;
    bool built_ = false;
    bool handlersOn_ = false;
    std::unique_ptr<Side> sides_[2];
    std::unique_ptr<zPushButton> allAccept_, allCancel_;
};

const zDlgResource& qGraphScalesDialogResource();
