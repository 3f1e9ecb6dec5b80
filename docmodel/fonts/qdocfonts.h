// The document model's side of the toolkit: making a document's displays
// and fonts (the screen display it is drawn on, the fixed 600-dpi measuring
// display lines are broken on, a font cache for each, the default font),
// filling the application's font list, and what a display knows of a face
// for the RTF font table.
#pragma once

#include <functional>
#include <string>

#include "docmodel/qfonttable.h"

class qDocInfo;
class zDisplay;
class zStringList;

// Binds info to its screen display: the real display's scales in xScale
// and yScale; the measuring display, its scales and both font caches made
// and owned by info. Called once per document.
void attachDocumentDisplays(qDocInfo& info, zDisplay* screen);

// The application's font list: the four document faces first, then the
// installed families.
void fillFontList();

// The application's font list as font caches bind to it: face names by
// index, found again by name with case ignored. It follows the list, so a
// cache bound to it sees every change (bindFaceCombo again to find its
// faces' new places).
const zStringList& applicationFaceList();

// Enters the four default faces of a new document ("Times New Roman",
// "Arial", "Symbol", "Courier New") into its font table by their place in
// the application's font list (or by listIndex, a lookup standing in for
// that list, when given); a place equal to the one before (a face not
// installed) is entered as -1.
void enterDefaultDocumentFonts(qFontTable& table,
                               const std::function<int(const std::string&)>& listIndex = {});

// What display knows of a face (pitch and family, character set).
qFaceFacts faceFactsOf(const zDisplay* display);
