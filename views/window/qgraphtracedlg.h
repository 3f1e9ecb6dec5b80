// The Trace Attributes dialog (resource 4132, captioned "Trace[n]
// Attributes" with the trace's row): how one curve is drawn - its kind
// (Line, Step or Bar), the line's style, width and colour, and the symbols
// at the data points or, for bars, the fill. The Symbol group turns into
// the Fill group while the kind is Bar; each mode keeps its own values, so
// switching back and forth loses nothing. The line style and the symbol
// size do not apply to bars: they are shown disabled and stay as they were.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/qt/zcombobox.h"
#include "platform/qt/zformdialog.h"
#include "ui/qformdialog.h"
#include "views/window/qgraphdlgutil.h"

class qColorComboBox;
class qDocInfo;
class qDoubleComboBox;
struct qTraceStyle;

class qGraphTraceDlg : public qFormDialog {
public:
    enum : int {
        kType = 100, kLineGroup = 110, kLineShow = 111, kLineStyle = 112, kLineWidth = 113, kLineColor = 114,
        kLineCustom = 115, kGroup = 120, kShow = 121, kStyle = 122, kSizeLabel = 123, kSize = 124, kColor = 125,
        kCustom = 126,
    };

    // Opens the dialog over the style of trace number `trace` (1-based);
    // with run set it runs at once. allState is written when the dialog
    // closes, the style only after OK.
    qGraphTraceDlg(zWindow* parent, qTraceStyle& style, int trace, qDocInfo& doc, int& allState, bool run = true);
    ~qGraphTraceDlg() override;

    int run();
    bool built() const { return built_; }
    void onOK() override;
    void onCancel() override;
    // The kind box's selection changed: the Symbol/Fill group follows.
    void onKindChanged();
    bool fillMode() const { return mode_ == 2; }

    zComboBoxStatic* kindBox() const { return kind_.get(); }
    qColorComboBox* lineColorBox() const { return lineColor_.get(); }
    qColorComboBox* groupColorBox() const { return color_.get(); }

private:
    void toFillMode(bool store);
    void toSymbolMode();
    void storeRecord();

    qTraceStyle& style_;
    qDocInfo& doc_;
    int& allState_;
    int all_ = 0;
    bool built_ = false;
    std::string caption_;
    // Working copies. The group's check box, list and colour box are bound
    // to the group's slots; the mode's own copies take them on a switch.
    int32_t kindIndex_ = 0, lineShown_ = 0, lineStyle_ = 0;
    int32_t symbolShown_ = 0, fillShown_ = 0, symbolStyle_ = 0, fillStyle_ = 0;
    int32_t groupShown_ = 0, groupStyle_ = 0;
    double lineWidth_ = 0, symbolSize_ = 0;
    qGraphColorChoice line_, symbol_, fill_, group_;
    int mode_ = 0;  // the kind last applied to the group: 0 Line, 1 Step, 2 Bar
    std::unique_ptr<zComboBoxStatic> kind_, lineStyleBox_, style2_;
    std::unique_ptr<zCheckBox> lineShow_, show_;
    std::unique_ptr<qDoubleComboBox> lineWidthBox_, sizeBox_;
    std::unique_ptr<zPushButton> lineCustom_, custom_, allAccept_, allCancel_;
    std::unique_ptr<qColorComboBox> lineColor_, color_;
    std::unique_ptr<zStaticText> groupBox_, sizeLabel_;
};

const zDlgResource& qGraphTraceDialogResource();
