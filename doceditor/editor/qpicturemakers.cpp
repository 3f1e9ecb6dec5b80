// The registry of the picture constructors the document editor calls (see
// the header).
#include "doceditor/editor/qpicturemakers.h"

namespace {

qPictureMakers registeredPictureMakers;

}  // namespace

void registerPictureMakers(const qPictureMakers& makers) { registeredPictureMakers = makers; }

const qPictureMakers& pictureMakers() { return registeredPictureMakers; }
