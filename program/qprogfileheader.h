// qProgFileHeader: the header every program-type file begins with - program
// and module files, executables, libraries, frozen programs and documents
// saved on their own. It names the kind of file, carries the format version,
// the window-state flags, the two splitter shares and the byte positions of
// up to six parts, so that a reader can seek straight to the module text, the
// module list, the compiled code and the Extra module. Read and written
// through qFileStream (little-endian integers, counted strings).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/qtavinfo.h"

class qFileStream;

enum qFileHeaderFlags : uint32_t {
    FH_ARRANGEMENT = 0x0001,       // side by side (clear: stacked)
    FH_REPORT_SHOWN = 0x0002,      // the Report is the shown document
    FH_EVALUATOR_SHOWN = 0x0004,
    FH_WATCHER_SHOWN = 0x0008,
    FH_FROZEN = 0x0010,            // a frozen program
    FH_DOCUMENT = 0x0020,          // one document saved on its own
    FH_RELATIVE_MODULES = 0x0040,  // module lists take their folder from where the file lies
    FH_EXTRA_OPEN = 0x0080,
    FH_INPUT_OPEN = 0x0100,
};

// The constants of the current format.
inline constexpr const char* qPlatformTag = "[WIN32]";
inline constexpr const char* qVersionTag = "[1700]";
inline constexpr const char* qCodeTag = "[1704]";
inline constexpr const char* qOldCodeTag = "[1600]";
inline constexpr int32_t qCurrentFileVersion = 1700;
inline constexpr uint8_t qMagicProgram = 0xAA;
inline constexpr uint8_t qMagicLibrary = 0xBB;
inline constexpr int qProgFileHeaderBytes = 72;

// Indexes of partOffset.
enum qFilePart : int {
    PART_MODULE_TEXT = 0,
    PART_MODULE_LIST = 1,
    PART_CODE = 2,
    PART_EXTRA_TEXT = 3,
};

class qProgFileHeader {
public:
    uint32_t flags = 0;
    int32_t version = 0;       // from the version tag when read; never written as a number
    int16_t splitFirst = 0;    // bottom area, percent of the client height
    int16_t splitSecond = 0;   // document area, percent
    std::string platformTag;
    std::string versionTag;
    std::string codeTag;
    uint32_t isLibrary = 0;
    uint32_t partOffset[6] = {0, 0, 0, 0, 0, 0};

    // Flags 0x47, splitFirst 0, splitSecond 10 (panesFlag set) or 50, every
    // part position 0; tags, version and isLibrary are left alone.
    void setDefaults(int panesFlag);
    // The current layout (72 bytes with the constant tags): 1 when the
    // stream's error word is still clear afterwards.
    int write(qFileStream& stream) const;
    // 1 when a header was recognised and read without a stream error. An
    // unrecognised file (magic, product word, platform tag, or a version tag
    // too short to hold a number) answers 0 without touching the error word.
    // Part positions that the file's layout does not hold keep their values.
    int read(qFileStream& stream);
};

// The version number a tag carries: the decimal number from its second
// character on, as strtol reads it (leading blanks and a sign allowed), then
// folded: above 160000 it is 1601, otherwise above 9999 it is 1600. The tag
// must hold at least two characters (false otherwise).
bool qVersionFromTag(const std::string& tag, int32_t& version);
