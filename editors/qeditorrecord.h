// The editor record's header: the tag byte 11 and the flags byte that say
// whether a fold list follows the text (bit 0) and whether the text changed
// since it was last compiled (bit 1). The text and the fold list follow in
// their own forms; the text editor writes and reads the whole record.
#pragma once

#include <cstdint>

class qFileStream;

enum : uint8_t {
    qEditorRecordTag = 11,
    qFoldListTag = 12,
    qRecordHasFolds = 1,
    qRecordNotCompiled = 2,
};

// 1 when the tag was 11 and the flags were read without a stream error.
int qReadEditorRecordHeader(uint8_t& recordFlags, qFileStream& stream);
// 1 when both bytes went out without a stream error.
int qWriteEditorRecordHeader(uint8_t recordFlags, qFileStream& stream);
