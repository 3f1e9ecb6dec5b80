// qQtImageService: the image service over Qt's image reader (Qt6::Gui
// only). QImageReader decodes BMP and Qt's other formats with no window,
// display or application object, and refuses images past Qt's allocation
// limit, which stays at its default.
#pragma once

#include "platform/qimage.h"

class qQtImageService : public qImageService {
public:
    bool load(const std::string& path, qPixelImage& image) override;
};
