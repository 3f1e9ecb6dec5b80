// The constructors of pictures the document editor calls: from a pasted
// bitmap, from a pasted recording, and Insert Picture with its file dialog
// and questions. The picture kind registers them when it starts, so the
// editor makes pictures without depending on the objects above it. Each
// answers null when it cannot make one.
#pragma once

#include <memory>

class qDocInfo;
class qObject;
class zBitmap;
class zWindow;
struct qMetafilePict;

struct qPictureMakers {
    // Takes the bitmap; sized to its natural size fitted to the page.
    qObject* (*fromBitmap)(qDocInfo* info, std::unique_ptr<zBitmap> bitmap) = nullptr;
    // Takes the recording (null: a picture of nothing); sized from its
    // extents, fitted to the page.
    qObject* (*fromRecording)(qDocInfo* info, std::unique_ptr<qMetafilePict> recording) = nullptr;
    // Insert Picture: the file chosen, loaded, embedded or linked; an
    // object that holds no picture when nothing is to be inserted (the
    // caller asks pictureToInsert).
    qObject* (*insertFromFile)(zWindow* owner, qDocInfo* info) = nullptr;
    // Whether a picture Insert Picture made is to be inserted.
    bool (*pictureToInsert)(qObject* picture) = nullptr;
};

// Registers (or with all null, forgets) the picture makers.
void registerPictureMakers(const qPictureMakers& makers);
// The registered makers; null members when none.
const qPictureMakers& pictureMakers();
