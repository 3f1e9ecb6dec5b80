// The image service: reads a picture file into plain pixels, so that the
// core (the BITMAP built-in) can load images without knowing a toolkit.
// The interface is toolkit-free; an implementation over a toolkit's image
// reader lives in its own target (platform/image), which the programs that
// want pictures link and install. Without one installed no picture opens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A decoded picture: width x height colours 0xRRGGBB, row by row from the
// top, left to right.
struct qPixelImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int32_t x, int32_t y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

class qImageService {
public:
    virtual ~qImageService() = default;
    // Decodes the file at path into image. False (image left empty) when
    // the file cannot be read, is no picture the service knows, or is
    // larger than the service's allocation limit.
    virtual bool load(const std::string& path, qPixelImage& image) = 0;
};

// The service in use, null when none is installed.
qImageService* qImages();
// Installs a service (null: none); answers the one that was in use. The
// caller keeps ownership.
qImageService* qSetImageService(qImageService* service);
