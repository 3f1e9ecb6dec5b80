#include "platform/qt/zfontlist.h"

#include <QFontDatabase>
#include <algorithm>

#include "platform/qt/zqt_p.h"

std::vector<std::string> zInstalledFaces() {
    zEnsureApplication();
    std::vector<std::string> faces = {"Times New Roman", "Arial", "Symbol", "Courier New"};
    for (const QString& f : QFontDatabase::families()) {
        std::string name = f.toStdString();
        if (std::find(faces.begin(), faces.end(), name) == faces.end()) faces.push_back(name);
    }
    return faces;
}
