// The Image dialog (resource 4141, "Image"): the names of the image matrix,
// the X and Y vectors and the colour table, orientation and flips, RGB,
// the window size in screen pixels with the zoom (typed, or stepped by two
// magnifier repeat buttons), the printed size, border, shadow and Freeze
// Data, and six buttons for the scales, titles, axes, ticks, tick labels
// and grid. It never touches the image: it fills a working copy - an image
// of the same document holding the image's records and sharing its
// variables - which the image's editInDialog compares with the image after
// OK.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/qt/zcombobox.h"
#include "platform/qt/zformdialog.h"
#include "platform/qt/zpictureedit.h"
#include "ui/qcontbutton.h"
#include "ui/qformdialog.h"

class qExModule;
class qImage;
class qImageEditDlg;

// A magnifier: a repeat button that calls its handler on the dialog.
class qMagButton : public qContButton {
public:
    qMagButton(qImageEditDlg* owner, int controlId, int bitmapId, void (qImageEditDlg::*handler)());
    ~qMagButton() override;
    int fire() override;

private:
    qImageEditDlg* owner_;
    void (qImageEditDlg::*handler_)();
};

class qImageEditDlg : public qFormDialog {
public:
    enum : int {
        kXName = 100, kYName = 101, kImageName = 102, kTableName = 103, kOrientation = 104, kScales = 105,
        kTitles = 106, kAxes = 107, kTicks = 108, kLabels = 109, kGrid = 110, kFlipH = 111, kFlipV = 112,
        kRgb = 113, kPrintWidth = 114, kPixelWidth = 115, kPrintHeight = 116, kPixelHeight = 117, kZoom = 118,
        kZoomIn = 119, kZoomOut = 120, kWidthUnit = 121, kHeightUnit = 122, kBorder = 125, kShadow = 126,
        kFreeze = 127,
    };

    // Builds the working copy and the controls over the image; the
    // module binds typed names (may be null). standalone: the image is in
    // a stand-alone document - no Freeze Data, names and sizes fixed.
    qImageEditDlg(zWindow* parent, qImage* image, qExModule* module, bool standalone, bool run = true);
    ~qImageEditDlg() override;

    int run();
    bool ok() const { return modalResult() == zIDOK; }
    bool built() const { return copy_ != nullptr; }
    qImage* workingCopy() const { return copy_; }

    void showZoom();
    void naturalPixelSize(int& width, int& height);
    void onZoomIn();
    void onZoomOut();
    // Rescales the window from zoom `from` to the dialog's zoom; false when
    // the window would fall below a pixel.
    bool rescaleWindow(int from);
    void zoomFromWindow();
    // The zoom typed into its field: a whole number 1 to 99 (0 counts as
    // 1) or 1/ and a whole number 1 to 99; 0 for any other text.
    static int parseZoom(const std::string& text);
    // Takes a zoom typed into the field, rescaling the window as the
    // magnifiers do; a text that is no zoom beeps and shows the zoom
    // again (false).
    bool takeTypedZoom();
    void resetWindowToNatural();
    void applySizes();
    void onPixelSizeChanged();
    void onImageNameChanged();
    void applyNames();
    void onOrientationChanged();
    void onRgb();
    void onFreezeData();
    void onScales();
    // The one place the graph's attribute dialogs (Titles, Axes, Ticks,
    // Tick Labels, Grid) are opened from, on the working copy's records.
    void runGraphAttributeDialog(int buttonId);
    void followAllResult();
    // The names' check of OK: false (the dialog stays) after a message.
    bool validateNames();
    void onOK() override;

    int zoom() const { return zoom_; }
    int allResult() const { return allResult_; }
    int32_t windowWidthPx() const { return windowWidthPx_; }
    int32_t windowHeightPx() const { return windowHeightPx_; }
    zPictureEdit* nameEdit(int id) const;
    zPictureEdit* edit(int id) const;
    zCheckBox* box(int id) const;
    zComboBoxStatic* orientationBox() const { return orientationBox_.get(); }
    zPushButton* button(int id) const;
    qMagButton* magnifier(bool in) const { return in ? zoomIn_.get() : zoomOut_.get(); }

private:
    bool matrixValid() const;
    void refreshDataRanges();
    void refillPixels();
    void takeResults();

    qImage* image_;
    qImage* copy_ = nullptr;
    qExModule* module_;
    bool standalone_;
    bool inches_ = false;
    std::string names_[4];  // X, Y, image, colour table
    int32_t orientation_ = 0;
    int16_t zoom_ = 1;
    std::string pixelWidthText_, pixelHeightText_;
    std::string widthText_, heightText_;
    double widthShown_ = 0, heightShown_ = 0;
    double windowWidth_ = 0, windowHeight_ = 0;
    int32_t windowWidthPx_ = 0, windowHeightPx_ = 0;
    int updating_ = 1;
    int allResult_ = 0;
    int32_t flipH_ = 0, flipV_ = 0, rgb_ = 0, border_ = 0, shadow_ = 0, freeze_ = 0;
    std::string zoomText_;
    std::unique_ptr<zPictureEdit> nameEdits_[4];
    std::unique_ptr<zPictureEdit> pixelWidth_, pixelHeight_, printWidth_, printHeight_, zoomEdit_;
    std::unique_ptr<zComboBoxStatic> orientationBox_, borderBox_;
    std::unique_ptr<zCheckBox> flipHBox_, flipVBox_, rgbBox_, shadowBox_, freezeBox_;
    std::unique_ptr<zPushButton> buttons_[6];  // 105 .. 110
    std::unique_ptr<zStaticText> widthUnit_, heightUnit_;
    std::unique_ptr<qMagButton> zoomIn_, zoomOut_;
};

const zDlgResource& qImageEditDialogResource();
