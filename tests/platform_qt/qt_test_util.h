// Helpers of the window-toolkit tests: the application object, and
// screenshots kept under the build tree for a person to look at.
#pragma once

#include <string>

#include "platform/qt/zapp.h"
#include "platform/qt/zbitmap.h"

inline zApp& testApp() { return zApp::instance(); }

// Saves a picture as TAV_TEST_TMP/<name>.png and answers the path.
inline std::string keepScreenshot(const zBitmap& b, const std::string& name) {
    const std::string path = std::string(TAV_TEST_TMP) + "/" + name + ".png";
    b.save(path);
    return path;
}
