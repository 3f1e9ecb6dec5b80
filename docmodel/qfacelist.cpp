/*
 * Finds font faces by position, prefix or full name, scanning from the front so that the first
 * match wins.
 */
#include "docmodel/qfacelist.h"

#include <cctype>

qFaceList g_fontComboBox;

namespace {
// The casts matter: tolower is undefined for the negative values that bytes above 127 can have as
// plain char.
bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

const std::string& qFaceList::at(int i) const {
    // One shared empty string answers a bad index, such as the -1 of a failed search, so the
    // reference stays valid.
    static const std::string none;
    return (i >= 0 && i < count()) ? faces[std::size_t(i)] : none;
}

int qFaceList::selectString(std::string_view prefix) const {
    for (int i = 0; i < count(); ++i) {
        const std::string& f = faces[std::size_t(i)];
        if (f.size() >= prefix.size() && equalNoCase(std::string_view(f).substr(0, prefix.size()), prefix)) return i;
    }
    return -1;
}

int qFaceList::findExact(std::string_view name) const {
    for (int i = 0; i < count(); ++i)
        if (equalNoCase(faces[std::size_t(i)], name)) return i;
    return -1;
}
