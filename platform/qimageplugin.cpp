// Loading the image service's shared object on demand with dlopen. The
// object stays loaded until the process ends: a toolkit library does not
// expect to be unloaded, and its service may keep caches.
#include "platform/qimageplugin.h"

#include <dlfcn.h>

#include <utility>

qImagePlugin::qImagePlugin(std::string path) : path_(std::move(path)) {}

qImagePlugin::~qImagePlugin() { delete service_; }

bool qImagePlugin::load(const std::string& path, qPixelImage& image) {
    if (!tried_) {
        tried_ = true;
        if (void* handle = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            auto factory = reinterpret_cast<qImagePluginFactory>(dlsym(handle, qImagePluginSymbol));
            if (factory) service_ = factory();
        }
    }
    if (!service_) {
        image = qPixelImage();
        return false;
    }
    return service_->load(path, image);
}
