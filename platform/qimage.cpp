// The slot of the installed image service.
#include "platform/qimage.h"

namespace {
qImageService* gImages = nullptr;
}  // namespace

qImageService* qImages() { return gImages; }

qImageService* qSetImageService(qImageService* service) {
    qImageService* previous = gImages;
    gImages = service;
    return previous;
}
