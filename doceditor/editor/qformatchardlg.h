// The Character Format dialog (resource 4122, "Character Format"): font,
// size, colour, bold, italic, underline and the vertical position of the
// selection, the caret or a style being defined, with a live sample. Each
// value may be mixed on entry and is handed back either set or as "left
// alone" (-1). The dialog itself changes no document: the Format Character
// command and the Define Styles dialog apply what it returns.
#pragma once

#include <memory>
#include <string>

#include "platform/qt/zcombobox.h"
#include "platform/qt/zformdialog.h"
#include "platform/qt/zpictureedit.h"
#include "platform/qt/ztristatebox.h"
#include "ui/qcolorbox.h"
#include "ui/qfontdlg.h"
#include "ui/qformdialog.h"

class qFormatCharDlg : public qFormDialog {
public:
    enum : int {
        kFontBox = 100, kSizeBox = 101, kBold = 102, kItalic = 103, kUnderline = 104,
        kPositionNone = 105, kNormal = 106, kSubscript = 107, kSuperscript = 108,
        kSubscriptBy = 109, kSuperscriptBy = 110, kColorBox = 111, kCustom = 112, kSample = 113,
    };
    // fontIndex: the entry of the application's font list (-1 mixed); size
    // in points (-1 mixed); colorIndex: the colour-table index of the text
    // colour (-1 mixed, 0 automatic) and color that entry's colour;
    // automatic: the colour table's entry 0; bold, italic, underline: 1 on,
    // 0 off, -1 mixed; subscript and superscript: positive on, 0 off,
    // negative mixed, with their distances in points. With run set the
    // dialog runs at once.
    qFormatCharDlg(zWindow* parent, int fontIndex, int size, int colorIndex, const qColor4& color,
                   const qColor4& automatic, int bold, int italic, int underline, int subscript, int subscriptDistance,
                   int superscript, int superscriptDistance, bool run = true);
    ~qFormatCharDlg() override;

    // Runs modally, centred on the screen; after OK the result fields hold
    // the choices. Answers the end code (Cancel when the dialog could not
    // be built).
    int run();
    bool ok() const { return modalResult() == zIDOK; }
    bool built() const { return built_; }

    void updateSample();
    void updateSampleColor();

    // While the dialog runs: the boxes' states (size as its list entry);
    // after OK: font-list index, points and colour-box entry, -1 for each
    // left alone; bold, italic and underline 0 or 1, -1 left alone.
    int font = -1, size = -1, color = -1;
    int bold = 0, italic = 0, underline = 0;
    int position = kNormal;  // the checked radio button
    int subscriptBy = 0, superscriptBy = 0;
    int boldMixed = 0, italicMixed = 0, underlineMixed = 0;
    qFontSamplePane* sample = nullptr;

    zComboBoxFull* fontBox() const { return fontBox_.get(); }
    zComboBoxFull* sizeBox() const { return sizeBox_.get(); }
    qColorComboBox* colorBox() const { return colorBox_.get(); }
    zTriStateBox* triBox(int id) const;
    zPictureEdit* distanceEdit(int id) const { return id == kSubscriptBy ? subEdit_.get() : superEdit_.get(); }
    zRadioGroup* positionGroup() const { return positions_.get(); }

private:
    void boxLeft(zComboBoxFull* box, int& bound);
    void takeResults();

    bool built_ = false;
    std::string subText_, superText_;
    std::unique_ptr<zComboBoxFull> fontBox_, sizeBox_;
    std::unique_ptr<zPushButton> customButton_;
    std::unique_ptr<qColorComboBox> colorBox_;
    std::unique_ptr<zTriStateBox> bold_, italic_, underline_;
    std::unique_ptr<zRadioGroup> positions_;
    std::unique_ptr<zPictureEdit> subEdit_, superEdit_;
    std::unique_ptr<qFontSamplePane> sample_;
};

const zDlgResource& qFormatCharDialogResource();
