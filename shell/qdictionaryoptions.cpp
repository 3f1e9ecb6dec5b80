// The "dictionary" settings line, read into a 128-character buffer as every
// settings line is.
#include "shell/qdictionaryoptions.h"

#include "foundation/qtavinfo.h"

void qDictionaryOptions::read(const qTavInfo& info) {
    char buffer[128];
    buffer[0] = 0;
    std::string probe;
    if (!info.readSetting("dictionary", probe)) return;
    info.readSetting("dictionary", buffer, int(sizeof buffer));
    name = buffer;
}

bool qDictionaryOptions::write(const qTavInfo& info) const { return info.appendSetting("dictionary", name.c_str()); }
