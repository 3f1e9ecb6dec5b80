// The Font dialog (resource 4201): font name, point size, bold, italic,
// underline and colour of a document object's text, with a live sample
// drawn by qFontSamplePane. It reads and writes the caller's six-byte font
// record and two colours; Cancel changes nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/qt/zformdialog.h"
#include "platform/qt/zpane.h"
#include "platform/qt/zstringlist.h"
#include "ui/qcolorbox.h"
#include "ui/qformdialog.h"

// The caller's font record: style bits (bit 0 bold, bit 1 italic, bit 2
// underline; the others are kept), the entry in the application's font
// list, the point size and the colour-box entry.
struct qFontRecord {
    uint8_t style = 0;
    int16_t fontIndex = 0;
    uint8_t pointSize = 10;
    int16_t colorEntry = 0;
};

// The sample: "ABCabc123" centred in the pane (at the left edge when wider;
// its baseline on the bottom edge when taller), in the chosen font and
// colour.
class qFontSamplePane : public zPane {
public:
    qFontSamplePane(zWindow* parent, const zStringList* fonts);
    ~qFontSamplePane() override;
    void setSampleFont(int fontIndex, int sizeIndex, int bold, int italic, int underline);
    void setSampleColor(const qColor4& color);
    const zFont* sampleFont() const { return font_.get(); }
    zColor sampleColor() const { return color_; }
    // Where the sample text starts (computed on the last draw).
    zPoint samplePosition() const { return at_; }
    int draw(const zRect& update) override;

    static constexpr const char* kSample = "ABCabc123";

private:
    const zStringList* fonts_;
    std::unique_ptr<zFont> font_;
    zColor color_ = 0;
    zPoint at_;
};

class qFontDlg : public qFormDialog {
public:
    enum : int {
        kFontBox = 100, kSizeBox = 101, kBold = 102, kItalic = 103, kUnderline = 104,
        kColorBox = 105, kCustom = 106, kSample = 107,
    };
    // Builds the dialog over the owner (null: the main frame) for the
    // record and colours (colour: the automatic colour on entry, the chosen
    // one on return; custom: the box's custom colour both ways). `fonts` is
    // the application's font list. With run set it runs at once.
    qFontDlg(zWindow* parent, qFontRecord& record, qColor4& color, qColor4& custom, const zStringList* fonts,
             bool run = true);
    ~qFontDlg() override;

    // Runs modally; on OK writes the results back. Answers the end code.
    int run();

    void refreshSample();
    void colorChanged();
    void fontNameLeft();
    void sizeLeft();

    zComboBoxFull* fontBox() const { return fontBox_.get(); }
    zComboBoxFull* sizeBox() const { return sizeBox_.get(); }
    qColorComboBox* colorBox() const { return colorBox_.get(); }
    zCheckBox* checkBox(int id) const;
    zPushButton* customButton() const { return customButton_.get(); }
    qFontSamplePane* samplePane() const { return sample_.get(); }

private:
    void boxLeft(zComboBoxFull* box, int32_t& bound);
    void storeControls();

    qFontRecord& record_;
    qColor4& color_;
    qColor4& custom_;
    std::unique_ptr<zComboBoxFull> fontBox_, sizeBox_;
    std::unique_ptr<zPushButton> customButton_;
    std::unique_ptr<qColorComboBox> colorBox_;
    std::unique_ptr<zCheckBox> bold_, italic_, underline_;
    int32_t fontIndex_ = 0, sizeIndex_ = 0, colorEntry_ = 0, boldOn_ = 0, italicOn_ = 0, underlineOn_ = 0;
    std::unique_ptr<qFontSamplePane> sample_;
};

const zDlgResource& qFontDialogResource();
