// The "dictionary" settings line: the whole line is the name, read as
// every settings line is, at most 127 characters.
#include "shell/qdictionaryoptions.h"

#include "foundation/qtavinfo.h"

void qDictionaryOptions::read(const qTavInfo& info) {
    // A missing section reads as an empty line, as every option line does.
    std::string line;
    info.readSetting("dictionary", line);
    name = line.substr(0, 127);
}

bool qDictionaryOptions::write(const qTavInfo& info) const { return info.appendSetting("dictionary", name.c_str()); }
