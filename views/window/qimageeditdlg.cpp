// The Image dialog: its resource table, the working copy made from the
// image, the zoom and window-size arithmetic behind the pixel edits and the
// magnifiers, renaming and rebinding, turning by a quarter (sizes, names and
// scales change places), RGB, Freeze Data, the Scales dialog and the graph's
// attribute dialogs on the copy's records, and OK's checks and results.
#include "views/window/qimageeditdlg.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "docmodel/qdocinfo.h"
#include "foundation/qmessage.h"
#include "foundation/qnumtext.h"
#include "interp/qvar.h"
#include "platform/qui.h"
#include "views/window/qgraphaxesdlg.h"
#include "views/window/qgrapheditdlg.h"
#include "views/window/qgraphlabelsdlg.h"
#include "views/window/qgraphtitlesdlg.h"
#include "views/window/qimage.h"
#include "views/window/qimagescalesdlg.h"

namespace {

// Ids of the four group boxes. A control's row names the box it sits in after its four cell
// numbers, and those cells count within that box; rows without a box, such as the buttons, are
// placed on the dialog's own grid.
constexpr int kNames = 1001, kLook = 1002, kSize = 1003, kStyle = 1004;

// The ids are used arithmetically elsewhere: nameEdit() subtracts kXName and button() subtracts
// kScales. So the name ids must run X, Y, Image, Table without a gap, and the button ids Scales,
// Titles, Axes, Ticks, Labels, Grid, although the rows here show Image first.
const zDlgResource kImageEditDialog{
    4141,
    "Image",
    {
        {kNames, zCtlKind::GroupBox, "Variables", 0, 0, 4, 1},
        {-1, zCtlKind::Label, "Image:", 0, 0, 1, 1, kNames},
        {qImageEditDlg::kImageName, zCtlKind::Edit, "", 0, 1, 1, 1, kNames, 140},
        {-1, zCtlKind::Label, "X:", 1, 0, 1, 1, kNames},
        {qImageEditDlg::kXName, zCtlKind::Edit, "", 1, 1, 1, 1, kNames, 140},
        {-1, zCtlKind::Label, "Y:", 2, 0, 1, 1, kNames},
        {qImageEditDlg::kYName, zCtlKind::Edit, "", 2, 1, 1, 1, kNames, 140},
        {-1, zCtlKind::Label, "Color Table:", 3, 0, 1, 1, kNames},
        {qImageEditDlg::kTableName, zCtlKind::Edit, "", 3, 1, 1, 1, kNames, 140},
        {kLook, zCtlKind::GroupBox, "Display", 0, 1, 4, 1},
        {-1, zCtlKind::Label, "Orientation:", 0, 0, 1, 1, kLook},
        {qImageEditDlg::kOrientation, zCtlKind::ComboDropList, "", 0, 1, 1, 1, kLook},
        {qImageEditDlg::kFlipH, zCtlKind::CheckBox, "Flip Horizontal", 1, 0, 1, 2, kLook},
        {qImageEditDlg::kFlipV, zCtlKind::CheckBox, "Flip Vertical", 2, 0, 1, 2, kLook},
        {qImageEditDlg::kRgb, zCtlKind::CheckBox, "RGB", 3, 0, 1, 2, kLook},
        {kSize, zCtlKind::GroupBox, "Size", 4, 0, 3, 1},
        {-1, zCtlKind::Label, "&Width:", 0, 0, 1, 1, kSize},
        {qImageEditDlg::kPixelWidth, zCtlKind::Edit, "", 0, 1, 1, 1, kSize, 60},
        {-1, zCtlKind::Label, "pixels", 0, 2, 1, 1, kSize},
        {qImageEditDlg::kPrintWidth, zCtlKind::Edit, "", 0, 3, 1, 1, kSize, 60},
        {qImageEditDlg::kWidthUnit, zCtlKind::Label, "inch", 0, 4, 1, 1, kSize},
        {-1, zCtlKind::Label, "&Height:", 1, 0, 1, 1, kSize},
        {qImageEditDlg::kPixelHeight, zCtlKind::Edit, "", 1, 1, 1, 1, kSize, 60},
        {-1, zCtlKind::Label, "pixels", 1, 2, 1, 1, kSize},
        {qImageEditDlg::kPrintHeight, zCtlKind::Edit, "", 1, 3, 1, 1, kSize, 60},
        {qImageEditDlg::kHeightUnit, zCtlKind::Label, "inch", 1, 4, 1, 1, kSize},
        {-1, zCtlKind::Label, "Zoom: X", 2, 0, 1, 1, kSize},
        {qImageEditDlg::kZoom, zCtlKind::Edit, "", 2, 1, 1, 1, kSize, 60},
        {qImageEditDlg::kZoomIn, zCtlKind::PushButton, "", 2, 2, 1, 1, kSize, 24, 24},
        {qImageEditDlg::kZoomOut, zCtlKind::PushButton, "", 2, 3, 1, 1, kSize, 24, 24},
        {kStyle, zCtlKind::GroupBox, "Style", 4, 1, 3, 1},
        {-1, zCtlKind::Label, "Border:", 0, 0, 1, 1, kStyle},
        {qImageEditDlg::kBorder, zCtlKind::ComboDropList, "", 0, 1, 1, 1, kStyle},
        {qImageEditDlg::kShadow, zCtlKind::CheckBox, "Shad&ow", 1, 0, 1, 2, kStyle},
        {qImageEditDlg::kFreeze, zCtlKind::CheckBox, "Free&ze Data", 2, 0, 1, 2, kStyle},
        {qImageEditDlg::kScales, zCtlKind::PushButton, " &Scales...", 0, 2},
        {qImageEditDlg::kTitles, zCtlKind::PushButton, " &Titles...", 1, 2},
        {qImageEditDlg::kAxes, zCtlKind::PushButton, " &Axes...", 2, 2},
        {qImageEditDlg::kTicks, zCtlKind::PushButton, " Ti&cks...", 3, 2},
        {qImageEditDlg::kLabels, zCtlKind::PushButton, " La&bels...", 4, 2},
        {qImageEditDlg::kGrid, zCtlKind::PushButton, " &Grid...", 5, 2},
        {zIDOK, zCtlKind::DefPushButton, "OK", 7, 2},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 8, 2},
    },
};

constexpr const char* kLengthPicture = "##.##";
constexpr const char* kPixelPicture = "#####";
// A zoom as the user types it: a whole number, or 1/ and a whole number.
constexpr const char* kZoomPicture = "#(2)[/](1)#(2)";
// A name takes any printable character: the name rule, checked on OK, says
// which texts are names (an empty picture would refuse every keystroke).
constexpr const char* kNamePicture = "[ -~](255)";

// std::to_chars writes a point whatever the locale, so std::to_chars and the field's picture agree
// on the separator. A number too long for the buffer comes back as 0.00.
std::string twoDecimals(double value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0.00");
}

// A size of zero is shown as an empty field; pixelValue() reads an empty field as 0 again, so the
// pair round-trips.
std::string pixelText(int32_t v) { return v == 0 ? std::string() : std::to_string(v); }

// Text without leading digits counts as 0, and larger numbers are cut to MAX_WINDOW, so callers
// get a usable window size from whatever the field holds.
int32_t pixelValue(const std::string& text) {
    const long v = std::atol(text.c_str());
    return int32_t(std::clamp<long>(v, 0, qImage::MAX_WINDOW));
}

// The zoom of a ratio of window to natural size.
int zoomOfRatio(double r) {
    // Rounded to the nearest whole zoom: 2.4 gives 2 and 2.5 gives 3. The limit is applied while
    // the value is still a double, so a huge ratio can't overflow the int.
    if (r > 1) return int(std::min(std::floor(r + 0.5), double(qImage::MAX_ZOOM)));
    // Below 1 the reciprocal is rounded and negated: 0.3 gives 3.33, hence -3, meaning 1/3. A
    // ratio of 0.8 gives -1, which showZoom() turns into 1.
    if (r < 1 && r > 0) return -int(std::min(std::floor(1 / r + 0.5), double(qImage::MAX_ZOOM)));
    return 1;
}

}  // namespace

const zDlgResource& qImageEditDialogResource() { return kImageEditDialog; }

// Keeps a pointer to a member function of the owning dialog; fire() calls it on that dialog, so
// one class serves both magnifiers. The owner must outlive the button, which holds because the
// dialog owns it.
qMagButton::qMagButton(qImageEditDlg* owner, int controlId, int bitmapId, void (qImageEditDlg::*handler)())
    : qContButton(owner, controlId, bitmapId, 100, 0), owner_(owner), handler_(handler) {}

qMagButton::~qMagButton() = default;

int qMagButton::fire() {
    (owner_->*handler_)();
    return 0;
}

// With no image, no document or no memory for the copy, construction stops before any control is
// made. With runNow set the whole dialog runs inside the constructor, so by the time it returns
// the user has already answered.
qImageEditDlg::qImageEditDlg(zWindow* parent, qImage* image, qExModule* module, bool standalone, bool runNow)
    : qFormDialog(parent, kImageEditDialog), image_(image), module_(module), standalone_(standalone) {
    if (!image_ || !image_->document()) return;
    qDocInfo& info = *image_->document();
    inches_ = info.useInches != 0;

    // The working copy: the image's records, sharing its variables.
    copy_ = new (std::nothrow) qImage(&info);
    if (!copy_) return;
    qImageTrace& b = copy_->binding;
    const qImageTrace& from = image_->binding;
    // The bound and parked entries are taken over as they are, without a bind(), so the copy looks
    // at the very data the image shows. The destructor's releaseVariables() is the counterpart of
    // this loop and must stay paired with it.
    b.flags = from.flags;
    for (int i = 0; i < 4; ++i) {
        b.names[i] = from.names[i];
        b.lookup[i] = from.lookup[i];
        b.bound[i] = from.bound[i];
        b.parked[i] = from.parked[i];
    }
    b.xLow = from.xLow, b.xHigh = from.xHigh, b.yLow = from.yLow, b.yHigh = from.yHigh;
    b.valueLow = from.valueLow, b.valueHigh = from.valueHigh;
    copy_->style = image_->style;
    copy_->titles = image_->titles;
    copy_->yAxes = image_->yAxes;
    copy_->xAxes = image_->xAxes;
    copy_->valueScale = image_->valueScale;
    copy_->zoom = image_->zoom;
    // Goes with each assignment of the copy's zoom, here as in showZoom() and takeResults().
    copy_->updatePixelsPerElement();
    copy_->orientation = image_->orientation;
    copy_->imageFlags = image_->imageFlags;
    copy_->windowWidth = image_->windowWidth;
    copy_->windowHeight = image_->windowHeight;
    copy_->windowWidthD = image_->windowWidthD;
    copy_->windowHeightD = image_->windowHeightD;
    copy_->setWidth(image_->width());
    copy_->setHeight(image_->height());

    flipH_ = (image_->imageFlags & qImage::FLIP_H) ? 1 : 0;
    flipV_ = (image_->imageFlags & qImage::FLIP_V) ? 1 : 0;
    rgb_ = (image_->imageFlags & qImage::RGB) ? 1 : 0;
    freeze_ = image_->isFrozen() ? 1 : 0;
    border_ = image_->style.frameBorder;
    shadow_ = image_->style.flags & 1;
    orientation_ = image_->orientation;
    zoom_ = image_->zoom;
    // Widths and heights are in millimetres: 1/25.4 turns them into inches, 0.1 into centimetres.
    const double f = inches_ ? 0.03937007874015748 : 0.1;
    // The 0.0049 makes the two-decimal text round upward while leaving exact values alone: 25 mm
    // is 0.98425 inch and shows as 0.99, but 100 mm is 10.0049 after the addition and still shows
    // as 10.00 cm.
    widthText_ = twoDecimals(image_->width() * f + 0.0049);
    heightText_ = twoDecimals(image_->height() * f + 0.0049);
    widthShown_ = std::atof(widthText_.c_str());
    heightShown_ = std::atof(heightText_.c_str());
    // The window size is held twice: as a double that keeps the fraction left by zooming, and as
    // the whole pixels shown in the fields. The double is what the zoom arithmetic works on, so
    // zooming out and in again doesn't pile up rounding.
    windowWidth_ = image_->windowWidthD;
    windowHeight_ = image_->windowHeightD;
    windowWidthPx_ = image_->windowWidth;
    windowHeightPx_ = image_->windowHeight;
    pixelWidthText_ = pixelText(windowWidthPx_);
    pixelHeightText_ = pixelText(windowHeightPx_);
    // Needs the copy's binding and scales, so it comes after all the records have been taken over.
    refreshDataRanges();
    for (int i = 0; i < 4; ++i) names_[i] = b.names[i];

    // Index order of names_, nameEdits_ and the binding's names: X, Y, image, color table. The
    // fields are tied to names_ by address, so names_ must live as long as they do.
    static const int nameIds[4] = {kXName, kYName, kImageName, kTableName};
    for (int i = 0; i < 4; ++i) nameEdits_[i] = std::make_unique<zPictureEdit>(this, nameIds[i], kNamePicture, &names_[i]);
    // The list index is the stored orientation, in quarter turns: index 3 is 270 degrees.
    orientationBox_ = std::make_unique<zComboBoxStatic>(this, kOrientation, &orientation_);
    for (const char* o : {"0 deg.", "90 deg.", "180 deg.", "270 deg."}) orientationBox_->addString(o);
    // The list index is stored as frameBorder, so the order of these entries is part of the data:
    // 0 is Thin and 3 is None.
    borderBox_ = std::make_unique<zComboBoxStatic>(this, kBorder, &border_);
    for (const char* o : {"Thin", "Medium", "Thick", "None"}) borderBox_->addString(o);
    flipHBox_ = std::make_unique<zCheckBox>(this, kFlipH, &flipH_);
    flipVBox_ = std::make_unique<zCheckBox>(this, kFlipV, &flipV_);
    rgbBox_ = std::make_unique<zCheckBox>(this, kRgb, &rgb_);
    shadowBox_ = std::make_unique<zCheckBox>(this, kShadow, &shadow_);
    // In a standalone image the box is hidden and tied to no field; takeResults() then uses the
    // image's own frozen state.
    freezeBox_ = std::make_unique<zCheckBox>(this, kFreeze, standalone_ ? nullptr : &freeze_);
    pixelWidth_ = std::make_unique<zPictureEdit>(this, kPixelWidth, kPixelPicture, &pixelWidthText_);
    pixelHeight_ = std::make_unique<zPictureEdit>(this, kPixelHeight, kPixelPicture, &pixelHeightText_);
    printWidth_ = std::make_unique<zPictureEdit>(this, kPrintWidth, kLengthPicture, &widthText_);
    printHeight_ = std::make_unique<zPictureEdit>(this, kPrintHeight, kLengthPicture, &heightText_);
    zoomEdit_ = std::make_unique<zPictureEdit>(this, kZoom, kZoomPicture, &zoomText_);
    widthUnit_ = std::make_unique<zStaticText>(this, kWidthUnit);
    heightUnit_ = std::make_unique<zStaticText>(this, kHeightUnit);
    for (int i = 0; i < 6; ++i) buttons_[i] = std::make_unique<zPushButton>(this, kScales + i);
    zoomIn_ = std::make_unique<qMagButton>(this, kZoomIn, 150, &qImageEditDlg::onZoomIn);
    zoomOut_ = std::make_unique<qMagButton>(this, kZoomOut, 151, &qImageEditDlg::onZoomOut);

    if (!inches_) {
        widthUnit_->setStaticText("cm");
        heightUnit_->setStaticText("cm");
    }
    // A standalone image can't be renamed, resized or zoomed through the fields here. onRgb() must
    // respect this as well, since it enables the color table field itself.
    if (standalone_) {
        freezeBox_->hide();
        freezeBox_->enable(false);
        for (auto& e : nameEdits_) e->enable(false);
        for (zPictureEdit* e : {printWidth_.get(), printHeight_.get(), pixelWidth_.get(), pixelHeight_.get(),
                                zoomEdit_.get()})
            e->enable(false);
    }

    layoutNow();
    // The fields are filled before showZoom() and onRgb() run: onRgb() reads the RGB box and saves
    // the color table name out of its field before blanking it, so it would lose the name if the
    // field were still empty.
    loadData();
    updating_ = 1;
    allResult_ = 0;
    showZoom();
    onRgb();
    // The handlers are attached after the first fill, so the fill itself sets off none of them.
    buttons_[0]->setClickHandler([this] { onScales(); });
    for (int id = kTitles; id <= kGrid; ++id) buttons_[id - kScales]->setClickHandler([this, id] {
        runGraphAttributeDialog(id);
    });
    rgbBox_->setClickHandler([this] { onRgb(); });
    if (!standalone_) freezeBox_->setClickHandler([this] { onFreezeData(); });
    orientationBox_->setSelChangeHandler([this] { onOrientationChanged(); });
    pixelWidth_->setEditHandler([this] { onPixelSizeChanged(); });
    pixelHeight_->setEditHandler([this] { onPixelSizeChanged(); });
    nameEdits_[2]->setEditHandler([this] { onImageNameChanged(); });
    // Focus can also leave the field while the dialog isn't running; the typed text is then not
    // taken.
    zoomEdit_->setFocusLostHandler([this] {
        if (isRunning()) takeTypedZoom();
    });
    centerOnScreen();
    if (runNow) run();
}

qImageEditDlg::~qImageEditDlg() {
    // The variables are the image's and the program's: the copy lets go of
    // them before it goes.
    if (copy_) {
        copy_->binding.releaseVariables();
        delete copy_;
    }
}

int qImageEditDlg::run() {
    if (!copy_) return zIDCANCEL;
    return runCentred();
}

// Does no range check: the id must be one of the four name ids. edit() tests that before it calls
// here.
zPictureEdit* qImageEditDlg::nameEdit(int id) const { return nameEdits_[id - kXName].get(); }

zPictureEdit* qImageEditDlg::edit(int id) const {
    switch (id) {
        case kPixelWidth: return pixelWidth_.get();
        case kPixelHeight: return pixelHeight_.get();
        case kPrintWidth: return printWidth_.get();
        case kPrintHeight: return printHeight_.get();
        case kZoom: return zoomEdit_.get();
        default: return id >= kXName && id <= kTableName ? nameEdit(id) : nullptr;
    }
}

zCheckBox* qImageEditDlg::box(int id) const {
    switch (id) {
        case kFlipH: return flipHBox_.get();
        case kFlipV: return flipVBox_.get();
        case kRgb: return rgbBox_.get();
        case kShadow: return shadowBox_.get();
        case kFreeze: return freezeBox_.get();
        default: return nullptr;
    }
}

zPushButton* qImageEditDlg::button(int id) const {
    return id >= kScales && id <= kGrid ? buttons_[id - kScales].get() : nullptr;
}

// Asks whether the copy's binding has a matrix that can be drawn. The sizing methods need this
// before they relate the window to the image's natural size.
bool qImageEditDlg::matrixValid() const { return copy_->binding.matrixDrawable(); }

// For a scale with a manual range, the automatic computation is run over the data and the user's
// from, to and by are put back afterwards. What stays is whatever else the computation records in
// the scale. The AUTOMATIC flag must be set only for the duration of the call, or the manual range
// would turn into an automatic one.
void qImageEditDlg::refreshDataRanges() {
    qGraphScale* scales[3] = {&copy_->xAxes.scale, &copy_->yAxes.scale, &copy_->valueScale};
    for (int i = 0; i < 3; ++i) {
        qGraphScale& s = *scales[i];
        if (s.flags & qGraphScale::AUTOMATIC) continue;
        const long double from = s.from, to = s.to, by = s.by;
        s.flags |= qGraphScale::AUTOMATIC;
        if (i == 0) copy_->computeXScale();
        else if (i == 1) copy_->computeYScale();
        else copy_->computeValueScale();
        s.flags &= uint8_t(~qGraphScale::AUTOMATIC);
        s.from = from;
        s.to = to;
        s.by = by;
    }
}

// Brings zoom_, the field and the copy into step. A positive zoom is pixels per element and a
// negative one elements per pixel, so 3 shows as 3 and -4 as 1/4. 0 and -1 have no meaning of
// their own and become 1. zoomText_ is also what takeTypedZoom() compares the field with.
void qImageEditDlg::showZoom() {
    if (zoom_ == 0 || zoom_ == -1) zoom_ = 1;
    zoomText_ = zoom_ > 0 ? std::to_string(zoom_) : "1/" + std::to_string(-zoom_);
    zoomEdit_->setEditText(zoomText_);
    copy_->zoom = zoom_;
    copy_->updatePixelsPerElement();
}

// Measures under the orientation chosen in the dialog, which can be ahead of the copy's while a
// turn is being carried out; the copy's own value is put back afterwards.
void qImageEditDlg::naturalPixelSize(int& width, int& height) {
    const uint8_t kept = copy_->orientation;
    copy_->orientation = uint8_t(orientation_ & 3);
    copy_->naturalSize(width, height);
    copy_->orientation = kept;
}

void qImageEditDlg::refillPixels() {
    pixelWidthText_ = pixelText(windowWidthPx_);
    pixelHeightText_ = pixelText(windowHeightPx_);
    // With updating_ at 0, onPixelSizeChanged() ignores the two writes. Otherwise the first would
    // make it read the new width together with the old height.
    updating_ = 0;
    pixelWidth_->setEditText(pixelWidthText_);
    pixelHeight_->setEditText(pixelHeightText_);
    updating_ = 1;
}

// Scales the window from zoom o to zoom_, which the caller must set beforehand. On false nothing
// has been changed, and the caller has to put the old zoom back.
bool qImageEditDlg::rescaleWindow(int o) {
    const int n = zoom_;
    double W = windowWidth_, H = windowHeight_;
    // Both zooms enlarge: from 2 to 3, a width of 200 becomes 300.
    if (o > 0 && n > 0) {
        W = W * n / o;
        H = H * n / o;
    } else if (o < 0 && n < 0) {
        // Both zooms reduce: from -2 to -3, a width of 100 becomes 66.67. The step is refused if a
        // side would end below one pixel, here for a side under 1.5.
        if (-o * W < -n || -o * H < -n) return false;
        W = W * -o / -n;
        H = H * -o / -n;
    } else if (o < 0) {
        // The step up out of the reduced zooms goes from -2 to 1, so the window doubles.
        W *= 2;
        H *= 2;
    } else if (o > 0) {
        // Zooms that cross downward start from 1, so dividing by -n is enough: at -2 a width of
        // 100 becomes 50.
        if (W < 2 || H < 2) return false;
        W = W / -n;
        H = H / -n;
    }
    // The fraction survives in the doubles while the fields show whole pixels: 66.67 is shown as
    // 67, and going back from -3 to -2 gives 100 again, not 100.5.
    windowWidth_ = std::min(W, double(qImage::MAX_WINDOW));
    windowHeight_ = std::min(H, double(qImage::MAX_WINDOW));
    windowWidthPx_ = int32_t(std::floor(windowWidth_ + 0.5));
    windowHeightPx_ = int32_t(std::floor(windowHeight_ + 0.5));
    refillPixels();
    // refillPixels() kept the handler quiet, so it is called once here to pass the size to the
    // copy and work out the print size.
    onPixelSizeChanged();
    return true;
}

void qImageEditDlg::onZoomIn() {
    // Without a drawable matrix this just takes the window size from the fields, so the zoom step
    // starts from what the user typed.
    if (!matrixValid()) applySizes();
    if (zoom_ >= qImage::MAX_ZOOM) {
        qUI().beep();
        return;
    }
    const int old = zoom_;
    // Steps from 1/2 straight to 1, as 0 and -1 are no zooms of their own.
    zoom_ = int16_t(zoom_ == -2 ? 1 : zoom_ + 1);
    if (!rescaleWindow(old)) zoom_ = int16_t(old);
    else showZoom();
}

void qImageEditDlg::onZoomOut() {
    if (!matrixValid()) applySizes();
    if (zoom_ <= -qImage::MAX_ZOOM) {
        qUI().beep();
        return;
    }
    const int old = zoom_;
    // The mirror of zooming in: below 1 comes -2, that is 1/2.
    zoom_ = int16_t(zoom_ == 1 ? -2 : zoom_ - 1);
    if (!rescaleWindow(old)) zoom_ = int16_t(old);
    else showZoom();
}

// Returns 0 for text that is no zoom, otherwise the zoom in the signed form. "3" gives 3, "1/4"
// gives -4, and both "0" and "1/1" give 1. "2/4", "1/0" and an empty text are refused. Two digits
// at most also keep atoi in range.
int qImageEditDlg::parseZoom(const std::string& text) {
    auto whole = [](const std::string& t, int& out) {
        if (t.empty() || t.size() > 2) return false;
        for (char c : t)
            if (c < '0' || c > '9') return false;
        out = std::atoi(t.c_str());
        return true;
    };
    const std::size_t slash = text.find('/');
    int n = 0;
    if (slash == std::string::npos) {
        if (!whole(text, n) || n > qImage::MAX_ZOOM) return 0;
        return n == 0 ? 1 : n;
    }
    int one = 0;
    if (!whole(text.substr(0, slash), one) || one != 1 || !whole(text.substr(slash + 1), n)) return 0;
    if (n < 1 || n > qImage::MAX_ZOOM) return 0;
    return n == 1 ? 1 : -n;
}

// Returns false just for text that is no zoom, which makes onOK() keep the dialog open. A zoom the
// window is too small for returns true, with the old zoom shown again.
bool qImageEditDlg::takeTypedZoom() {
    const std::string typed = zoomEdit_->getText();
    if (typed == zoomText_) return true;
    const int wanted = parseZoom(typed);
    if (wanted == 0) {
        // No zoom, or beyond 99 or 1/99: as at the magnifiers' limits, a
        // beep, and the zoom stays.
        qUI().beep();
        // Writes the old zoom back over the refused text, so the field and zoom_ agree again.
        showZoom();
        return false;
    }
    if (!matrixValid()) applySizes();
    const int old = zoom_;
    if (wanted == old) {
        // The text differs but the zoom doesn't, as with "03" for 3; the field is rewritten in its
        // usual form.
        showZoom();
        return true;
    }
    // The window scales by the ratio of the elements' sizes at the two
    // zooms; a window that would fall below a pixel keeps the old zoom.
    auto perElement = [](int z) { return z > 0 ? double(z) : 1.0 / -z; };
    // From 2 to 1/4 the factor is 0.25 / 2 = 0.125, so a width of 400 becomes 50.
    const double f = perElement(wanted) / perElement(old);
    const double W = windowWidth_ * f, H = windowHeight_ * f;
    if (W < 1 || H < 1) {
        showZoom();
        return true;
    }
    windowWidth_ = std::min(W, double(qImage::MAX_WINDOW));
    windowHeight_ = std::min(H, double(qImage::MAX_WINDOW));
    windowWidthPx_ = int32_t(std::floor(windowWidth_ + 0.5));
    windowHeightPx_ = int32_t(std::floor(windowHeight_ + 0.5));
    zoom_ = int16_t(wanted);
    refillPixels();
    onPixelSizeChanged();
    showZoom();
    return true;
}

// Finds the zoom that best fits the present window and takes the smaller of the two directions: a
// 400 by 300 window over a natural 200 by 100 has ratios 2 and 3 and gets zoom 2. An empty window
// side counts as 256 pixels, and an empty natural side as ratio 1, which avoids dividing by zero.
void qImageEditDlg::zoomFromWindow() {
    if (!matrixValid()) return;
    int nw = 0, nh = 0;
    naturalPixelSize(nw, nh);
    auto ratio = [](int window, int natural) {
        if (natural == 0) return 1.0;
        return window == 0 ? 256.0 / natural : double(window) / natural;
    };
    zoom_ = int16_t(std::min(zoomOfRatio(ratio(windowWidthPx_, nw)), zoomOfRatio(ratio(windowHeightPx_, nh))));
    showZoom();
}

// Sets the window to the image's size at zoom 1 and the zoom to 1 with it. Callers that want to
// keep a zoom must save it first and then rescale from 1.
void qImageEditDlg::resetWindowToNatural() {
    if (!matrixValid()) return;
    int nw = 0, nh = 0;
    naturalPixelSize(nw, nh);
    windowWidthPx_ = std::min(nw, int(qImage::MAX_WINDOW));
    windowHeightPx_ = std::min(nh, int(qImage::MAX_WINDOW));
    windowWidth_ = windowWidthPx_;
    windowHeight_ = windowHeightPx_;
    refillPixels();
    onPixelSizeChanged();
    zoom_ = 1;
    showZoom();
}

// With a drawable matrix the window is snapped to a whole zoom of the natural size: 410 by 300
// over 200 by 100 becomes zoom 2 and 400 by 200. Without one the typed sizes are taken as they
// are.
void qImageEditDlg::applySizes() {
    if (matrixValid()) {
        zoomFromWindow();
        const int z = zoom_;
        resetWindowToNatural();
        // rescaleWindow() reads its target from zoom_, so the saved zoom goes back first; the 1
        // passed to it is the zoom the reset has just left.
        zoom_ = int16_t(z);
        rescaleWindow(1);
        showZoom();
    }
    // In both cases the fields have the last word, which also drops any fraction of a pixel.
    pixelWidthText_ = pixelWidth_->getText();
    pixelHeightText_ = pixelHeight_->getText();
    windowWidthPx_ = pixelValue(pixelWidthText_);
    windowHeightPx_ = pixelValue(pixelHeightText_);
    windowWidth_ = windowWidthPx_;
    windowHeight_ = windowHeightPx_;
}

// Carries the pixel fields over to the copy and derives the print size from it. It runs on typing
// and is also called directly after a rescale; while updating_ is 0 it does nothing.
void qImageEditDlg::onPixelSizeChanged() {
    if (!updating_) return;
    pixelWidthText_ = pixelWidth_->getText();
    pixelHeightText_ = pixelHeight_->getText();
    const int32_t w = pixelValue(pixelWidthText_), h = pixelValue(pixelHeightText_);
    // A typed size is the window's; a rescaled one keeps its fraction.
    if (w != windowWidthPx_ || h != windowHeightPx_) {
        // A change to one side drops the fraction of both.
        windowWidth_ = w;
        windowHeight_ = h;
    }
    windowWidthPx_ = w;
    windowHeightPx_ = h;
    copy_->windowWidth = w;
    copy_->windowHeight = h;
    copy_->windowWidthD = windowWidth_;
    copy_->windowHeightD = windowHeight_;
    // Must come before width() and height() are read below, so that they follow from the new
    // window size.
    copy_->computeScales(1);
    const double f = inches_ ? 0.03937007874015748 : 0.1;
    widthText_ = twoDecimals(copy_->width() * f + 0.0049);
    heightText_ = twoDecimals(copy_->height() * f + 0.0049);
    updating_ = 0;
    printWidth_->setEditText(widthText_);
    printHeight_->setEditText(heightText_);
    updating_ = 1;
}

// Rebinds while the name is being typed. Until the text names a drawable matrix the window stays
// as it is; then the zoom is chosen to suit the present window: 400 by 400 with a new natural size
// of 100 by 100 gives zoom 4.
void qImageEditDlg::onImageNameChanged() {
    if (!updating_) return;
    names_[2] = nameEdits_[2]->getText();
    copy_->binding.setImageName(names_[2]);
    copy_->binding.bind(module_);
    if (!matrixValid()) return;
    zoomFromWindow();
    const int z = zoom_;
    resetWindowToNatural();
    zoom_ = int16_t(z);
    rescaleWindow(1);
    showZoom();
}

// Takes the name fields into the copy. All changed names are set before a single bind(), so the
// module isn't searched with a half-changed set, and with no change nothing is bound again.
void qImageEditDlg::applyNames() {
    qImageTrace& b = copy_->binding;
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        if (i == qImageTrace::TABLE && rgbBox_->isChecked()) {
            // The field is empty while RGB is on; the name stays as it was.
        } else {
            names_[i] = nameEdits_[i]->getText();
        }
        if (names_[i] != b.names[i]) {
            b.setName(i, names_[i]);
            changed = true;
        }
    }
    if (changed) b.bind(module_);
    // The extents are brought up to date even when no name changed, and before refreshDataRanges()
    // computes the scales.
    if (qImageTrace::isUsable(b.bound[qImageTrace::X])) b.updateXExtent();
    if (qImageTrace::isUsable(b.bound[qImageTrace::Y])) b.updateYExtent();
    refreshDataRanges();
}

bool qImageEditDlg::validateNames() {
    static const int order[4] = {kXName, kYName, kImageName, kTableName};
    for (int id : order) {
        zPictureEdit* e = nameEdit(id);
        // While RGB is on the color table field has been blanked, so the stored name is checked
        // instead.
        const std::string text = id == kTableName && rgbBox_->isChecked() ? names_[3] : e->getText();
        if (isValidVariableName(text)) continue;
        // Checking stops at the first bad name, with the focus already on its field when the
        // message appears.
        e->setFocus();
        qEMessage("Illegal variable name: " + text, "Image", this);
        return false;
    }
    return true;
}

void qImageEditDlg::onOrientationChanged() {
    // A list without a selection gives a negative index, which becomes 0 degrees.
    const int now = std::clamp(orientationBox_->selection(), 0, 3);
    const int old = copy_->orientation;
    orientation_ = now;
    // Going from 0 to 180 degrees leaves the sides where they are, so just the orientation is
    // stored. Between 0 and 90 the window's sides, the scales and the X and Y names all change
    // places.
    if ((now & qImage::TURN_QUARTER) != (old & qImage::TURN_QUARTER)) {
        std::swap(windowWidth_, windowHeight_);
        windowWidthPx_ = int32_t(std::floor(windowWidth_ + 0.5));
        windowHeightPx_ = int32_t(std::floor(windowHeight_ + 0.5));
        // applySizes() ends by reading the window size from the fields, so they must show the
        // swapped sides before it is called.
        refillPixels();
        // Just the scales change places; the other settings in the axes records stay with their
        // side.
        std::swap(copy_->xAxes.scale, copy_->yAxes.scale);
        copy_->binding.swapXY();
        names_[0] = copy_->binding.names[0];
        names_[1] = copy_->binding.names[1];
        updating_ = 0;
        nameEdits_[0]->setEditText(names_[0]);
        nameEdits_[1]->setEditText(names_[1]);
        updating_ = 1;
        // Set ahead of applySizes(), since that can lead to the copy's scales being computed,
        // which should happen under the new orientation.
        copy_->orientation = uint8_t(now);
        applySizes();
    }
    copy_->orientation = uint8_t(now);
}

void qImageEditDlg::onRgb() {
    zPictureEdit* e = nameEdits_[qImageTrace::TABLE].get();
    if (rgbBox_->isChecked()) {
        // A disabled field has already been blanked, so saving its text a second time would
        // overwrite the kept name with nothing.
        if (e->isEnabled()) names_[3] = e->getText();
        e->setEditText("");
        e->enable(false);
    } else {
        e->setEditText(names_[3]);
        e->enable(!standalone_);
    }
}

// Switches the copy's view at once; the FROZEN flag itself is settled in takeResults().
void qImageEditDlg::onFreezeData() { copy_->toggleFrozenView(); }

void qImageEditDlg::onScales() {
    // Names and sizes are taken first, so the Scales dialog works on the variables and window the
    // fields show now.
    applyNames();
    applySizes();
    for (int side = 0; side < 2; ++side) {
        qGraphScale& s = side == 0 ? copy_->xAxes.scale : copy_->yAxes.scale;
        // Concerns scales with a manual range but an automatic step: the step is suggested afresh
        // for the range, and its text and number are set together so that they agree.
        if ((s.flags & qGraphScale::AUTOMATIC) || !(s.flags & qGraphScale::AUTO_STEP)) continue;
        const long double step = side == 0 ? copy_->suggestXStep(s.from, s.to) : copy_->suggestYStep(s.from, s.to);
        longDoubleToString(s.byText, step, 0);
        s.by = step;
    }
    // The Scales dialog is given the copy, so the RGB box has to be reflected in the copy's flags
    // before it opens.
    copy_->imageFlags = rgbBox_->isChecked() ? uint8_t(copy_->imageFlags | qImage::RGB)
                                             : uint8_t(copy_->imageFlags & ~qImage::RGB);
    {
        qImageScalesDlg dlg(this, *copy_, copy_->xAxes.scale, copy_->yAxes.scale, copy_->valueScale, allResult_);
    }
    applySizes();
    followAllResult();
}

// The dialogs get references into the working copy, so their changes stay there until
// editInDialog() compares the copy with the image. An unknown button id leaves without looking at
// allResult_.
void qImageEditDlg::runGraphAttributeDialog(int buttonId) {
    // The graph's own attribute dialogs, on the working copy's records.
    qDocInfo* doc = copy_ ? copy_->document() : nullptr;
    if (!doc) {
        qUI().beep();
        return;
    }
    switch (buttonId) {
    case kTitles: {
        qGraphTitlesDlg dlg(this, copy_->titles, copy_->style, *doc, allResult_);
        break;
    }
    case kAxes: {
        qGraphAxesDlg dlg(this, copy_->yAxes, copy_->xAxes, copy_->style, *doc, allResult_);
        break;
    }
    case kTicks: {
        qGraphTicksDlg dlg(this, copy_->yAxes, copy_->xAxes, copy_->style, allResult_);
        break;
    }
    case kLabels: {
        qGraphLabelsDlg dlg(this, copy_->yAxes, copy_->xAxes, copy_->style, *doc, allResult_);
        break;
    }
    case kGrid: {
        qGraphGridDlg dlg(this, copy_->yAxes, copy_->xAxes, copy_->style, *doc, allResult_);
        break;
    }
    default:
        return;
    }
    followAllResult();
}

// A nested dialog can settle this one too: a positive allResult_ acts as OK here, a negative one
// as Cancel, and 0 keeps the dialog open.
void qImageEditDlg::followAllResult() {
    if (allResult_ > 0) onOK();
    else if (allResult_ < 0) onCancel();
}

void qImageEditDlg::onOK() {
    // A zoom typed and confirmed with Enter counts as if the field had
    // been left; one that is no zoom keeps the dialog open on it.
    if (!standalone_ && !takeTypedZoom()) {
        zoomEdit_->setFocus();
        return;
    }
    // The order matters: the names are checked before applyNames() binds them, and a bad one
    // leaves the dialog open with the copy's names untouched by this step. Sizes come after the
    // names because a newly bound matrix decides the zoom.
    storeData();
    if (!validateNames()) return;
    applyNames();
    applySizes();
    takeResults();
    // The names are already in place by now; this second pass brings the extents and data ranges
    // up to date after takeResults() has set the final flags and orientation.
    applyNames();
    endDialog(zIDOK);
}

// Writes to the working copy alone; the image changes later, in editInDialog(), part by part where
// the two differ.
void qImageEditDlg::takeResults() {
    copy_->windowWidth = windowWidthPx_;
    copy_->windowHeight = windowHeightPx_;
    copy_->windowWidthD = windowWidth_;
    copy_->windowHeightD = windowHeight_;
    copy_->zoom = zoom_;
    copy_->updatePixelsPerElement();
    copy_->orientation = uint8_t(orientation_ & 3);
    // Clears just the four bits decided here, so that other bits in the flags survive, and then
    // sets them from the boxes.
    uint8_t f = uint8_t(copy_->imageFlags & ~(qImage::FLIP_H | qImage::FLIP_V | qImage::RGB | qImage::FROZEN));
    if (flipHBox_->isChecked()) f |= qImage::FLIP_H;
    if (flipVBox_->isChecked()) f |= qImage::FLIP_V;
    if (rgbBox_->isChecked()) f |= qImage::RGB;
    const bool frozen = standalone_ ? image_->isFrozen() : freezeBox_->isChecked();
    if (frozen) f |= qImage::FROZEN;
    copy_->imageFlags = f;
    copy_->style.frameBorder = uint8_t(std::clamp(borderBox_->selection(), 0, 3));
    // Bit 0 is the shadow; the remaining style bits may have been set by the attribute dialogs and
    // are kept.
    copy_->style.flags = uint8_t((copy_->style.flags & ~1u) | (shadowBox_->isChecked() ? 1u : 0u));
    if (frozen) copy_->toggleFrozenView();
}
