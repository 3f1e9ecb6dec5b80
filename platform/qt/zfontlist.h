// The faces the font-name lists offer: the four faces documents name by
// their Windows names first (Times New Roman, Arial, Symbol, Courier New,
// drawn with the metric-compatible families installed), then every
// installed family in the font database's order. And which of them are
// fixed pitch, as the editors' font list asks.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> zInstalledFaces();

// Whether a face is installed and the font drawn for it is fixed pitch as
// its own post table says: what zFont::enumerate reports, without loading
// every family's font. The answers for all families come from one pass
// over the font files and are kept until the system's fonts change.
bool zIsFixedPitchFace(const std::string& face);

// The post table's fixed-pitch word of one face of a font file (index:
// the face in a collection): 1 set, 0 clear or no table (a Type 1 font),
// -1 when the file cannot tell (unreadable, or a format not read here).
int zFontFileFixedPitch(const std::string& path, int index);
