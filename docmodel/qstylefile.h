// Style files (".sty", the editor's default "Default.sty"): a style set saved
// with the fonts and colours its styles name - the font table record, the
// colour table record and the style table record, no header. Reading maps
// the file's font and colour numbers into the document's own tables, so a
// style names the same face and colour whatever order the document keeps
// its fonts and colours in.
#pragma once

#include <string>

#include "foundation/qsavefile.h"

class qStyleTable;
class qFontTable;
class qColorTable;

// 1 on success. On failure the document's tables are untouched (styles may
// be partly read; callers read into a fresh table and copy on success).
// Callers set the fresh table's default style to the document's base
// attributes first: styles the file does not hold become copies of it, and
// the file's styles take from it what they leave to inherit.
int readStyleFile(qStyleTable& styles, const std::string& path, qFontTable& fonts, qColorTable& colors);
// 1 on success. Written through the save protocol (foundation/qsavefile.h):
// on failure the file at path is byte for byte what it was (or absent),
// and failure (when given) says why.
int writeStyleFile(const qStyleTable& styles, const std::string& path, const qFontTable& fonts,
                   const qColorTable& colors, qSaveFailure* failure = nullptr);
