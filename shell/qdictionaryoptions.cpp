// The "dictionary" settings line: the whole line is the name, read as
// every settings line is, at most 127 characters.
#include "shell/qdictionaryoptions.h"

#include "foundation/qtavinfo.h"

void qDictionaryOptions::read(const qTavInfo& info) {
    std::string line;
    if (!info.readSetting("dictionary", line)) return;
    name = line.substr(0, 127);
}

bool qDictionaryOptions::write(const qTavInfo& info) const { return info.appendSetting("dictionary", name.c_str()); }
