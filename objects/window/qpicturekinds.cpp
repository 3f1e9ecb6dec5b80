// The picture kind's registrations: the object kind under 'P' (the object
// table's readers make an empty picture and let it read itself) and the
// constructors the document editor calls on Paste, Paste Special and
// Insert Picture.
#include <new>

#include "doceditor/editor/qpicturemakers.h"
#include "docmodel/objects/qobjectkinds.h"
#include "objects/window/qpicture.h"

void registerPictureKinds() {
    registerObjectKind<qPicture>('P');
    qPictureMakers makers;
    makers.fromBitmap = [](qDocInfo* info, std::unique_ptr<zBitmap> bitmap) -> qObject* {
        return new (std::nothrow) qPicture(info, std::move(bitmap));
    };
    makers.fromRecording = [](qDocInfo* info, std::unique_ptr<qMetafilePict> recording) -> qObject* {
        return new (std::nothrow) qPicture(info, std::move(recording));
    };
    makers.insertFromFile = [](zWindow* owner, qDocInfo* info) -> qObject* {
        return new (std::nothrow) qPicture(owner, info);
    };
    makers.pictureToInsert = [](qObject* object) {
        auto* p = static_cast<qPicture*>(object);
        return p->kind == qPicture::BITMAP || p->kind == qPicture::RECORDING;
    };
    registerPictureMakers(makers);
}
