// Insert Picture: the file dialog (bitmaps, recordings or any file, the
// folder and kind of the last one remembered while the program runs), the
// file loaded by its content - a bitmap first, then a placeable recording -
// fitted to the page, and the question whether to embed it or link it.
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/qmessage.h"
#include "objects/window/qpicture.h"
#include "platform/qt/zwindow.h"
#include "platform/qui.h"

namespace {

std::string insertPictureFolder;
int insertPictureKind = 0;

}  // namespace

qPicture::qPicture(zWindow* owner, qDocInfo* info) : info_(info) {
    const std::vector<qFileFilter> filters = {
        {"Bitmap    (*.bmp)", "*.bmp"}, {"Metafile  (*.wmf)", "*.wmf"}, {"All Files (*.*)", "*.*"}};
    int filter = insertPictureKind ? 2 : 1;
    const std::string initial = insertPictureFolder + (insertPictureKind ? "*.wmf" : "*.bmp");
    std::string chosen;
    if (!qUI().fileDialogWithFilter(qFileDialogKind::Open, "Insert Picture", initial, filters, filter, chosen,
                                    owner) ||
        chosen.empty())
        return;
    // The folder is remembered whatever becomes of the file.
    const std::size_t slash = chosen.find_last_of('/');
    insertPictureFolder = slash == std::string::npos ? std::string() : chosen.substr(0, slash + 1);
    FILE* f = std::fopen(chosen.c_str(), "rb");
    if (!f) {
        qEMessage("Cannot open file", "Insert Picture", owner);
        return;
    }
    std::fclose(f);
    path = chosen;
    double w = 0, h = 0;
    if (loadBitmapFile(path)) {
        kind = BITMAP;
        naturalSize(w, h);
    } else if (loadMetafileFile(path)) {
        kind = RECORDING;
        naturalSize(w, h);
    } else {
        qEMessage("Unreconized file format", "Insert Picture", owner);
        path.clear();
        return;
    }
    width_ = w;
    height_ = h;
    fitToPage();
    const qYNCMessage question("Do you want to embed the picture\n" + path +
                                   "\nin the document?   \n\nYes = Insert the picture itself.   \n"
                                   "No  = Insert a link to the picture file.",
                               "Insert Picture");
    if (question.yes()) path.clear();
    else if (!question.no()) kind = EMPTY;
    if (kind == BITMAP || kind == RECORDING) insertPictureKind = kind;
}
