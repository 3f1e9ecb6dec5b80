// qFaceList: the application's ordered list of installed font faces, the
// list the font-name combo box shows. A face's position in it is the list
// index that font tables store. Lookups follow the combo box: the prefix
// search finds the first face that begins with the text, case ignored; the
// exact search finds a face of exactly that name, case ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class qFaceList {
public:
    std::vector<std::string> faces;

    int count() const { return int(faces.size()); }
    const std::string& at(int i) const;
    int selectString(std::string_view prefix) const;
    int findExact(std::string_view name) const;
};

// The application's font list (filled at start-up; the document model's
// tests fill it themselves).
extern qFaceList g_fontComboBox;
