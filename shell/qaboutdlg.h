// qAboutDlg: Help About - the product's picture (bitmap 8000, 80 by 80
// pixels, at the dialog's first place), its name and version (the lines of
// qAboutText), and OK. A second button without size or sight lets Esc close
// the box too. The dialog carries the application's icon (3110), is
// centred on the screen and runs modally.
#pragma once

#include <memory>

#include "platform/qt/zbitmap.h"
#include "platform/qt/zpane.h"
#include "ui/qformdialog.h"

class zPushButton;

// The picture of the About box: one bitmap resource drawn at the pane's
// top left (the window colour where it has none).
class qBitmapPane : public zPane {
public:
    qBitmapPane(zWindow* parent, int id, int bitmapNumber);
    ~qBitmapPane() override;
    const zBitmap& bitmap() const { return bitmap_; }
    int draw(const zRect& update) override;

private:
    zBitmap bitmap_;
};

class qAboutDlg : public qFormDialog {
public:
    enum : int { kPicture = 100, kProduct = 101, kVersion = 102, kPictureSize = 80, kBitmap = 8000, kIcon = 3110 };
    // The least width of the texts' column, in pixels.
    enum : int { kTextWidth = 130 };

    // Builds the box over the parent (null: the main frame); with run set
    // it runs at once.
    explicit qAboutDlg(zWindow* parent, bool run = true);
    ~qAboutDlg() override;
    // Centred on the screen, modally; answers the end code (both buttons
    // end it with 1).
    int run() { return runCentred(); }
    qBitmapPane* picture() const { return picture_.get(); }
    void onOK() override;
    void onCancel() override;

private:
    void onButton();

    std::unique_ptr<qBitmapPane> picture_;
    std::unique_ptr<zPushButton> hidden_;
};

const zDlgResource& qAboutDialogResource();
