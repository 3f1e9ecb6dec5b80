// The shared object's entry (libtavimage.so): hands out the image service
// over Qt's reader to a qImagePlugin that loaded it.
#include "platform/image/qqtimageservice.h"
#include "platform/qimageplugin.h"

extern "C" __attribute__((visibility("default"))) qImageService* tavNewImageService() {
    return new qQtImageService;
}
