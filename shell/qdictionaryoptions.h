// qDictionaryOptions: the name of the user's personal spelling dictionary,
// kept in the settings file's "dictionary" line (the whole line is the
// name; an empty line an empty name, which the speller reads as "custom").
#pragma once

#include <string>

class qTavInfo;

struct qDictionaryOptions {
    std::string name;

    // Takes the "dictionary" line; a missing one gives the empty name.
    void read(const qTavInfo& info);
    // Appends the "dictionary" line.
    bool write(const qTavInfo& info) const;
};
