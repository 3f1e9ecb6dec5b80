// qImagePlugin: an image service that loads the real one from a shared
// object the first time a picture is asked for. The toolkit's image reader
// drags in its whole graphics stack (dozens of libraries, relocations and
// static constructors); a program that never opens a picture should not
// pay for that at start-up. Leans on platform/qimage.h and the dynamic
// loader only.
#pragma once

#include <string>

#include "platform/qimage.h"

// What the shared object exports: a new service the caller owns.
extern "C" {
typedef qImageService* (*qImagePluginFactory)();
}
// The factory's symbol name.
inline constexpr const char* qImagePluginSymbol = "tavNewImageService";

class qImagePlugin : public qImageService {
public:
    // path: the shared object to load on first use (nothing is touched yet).
    explicit qImagePlugin(std::string path);
    ~qImagePlugin() override;
    qImagePlugin(const qImagePlugin&) = delete;
    qImagePlugin& operator=(const qImagePlugin&) = delete;

    // Loads the shared object if not tried yet, then decodes through it.
    // False when the object cannot be loaded (then every later call is
    // false too) or its service refuses the file.
    bool load(const std::string& path, qPixelImage& image) override;
    // Whether the shared object has been loaded.
    bool loaded() const { return service_ != nullptr; }

private:
    std::string path_;
    bool tried_ = false;
    qImageService* service_ = nullptr;
};
