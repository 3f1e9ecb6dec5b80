// Bitmap resources of the executable, found by their number: the button
// pictures of the tool bars and spin buttons. They are drawn as small SVG
// files of our own and rendered at their natural size.
#pragma once

#include "platform/qt/zbitmap.h"

// The picture of a bitmap number; a null bitmap when there is none.
zBitmap zLoadBitmapResource(int number);
bool zHasBitmapResource(int number);
// Forgets the rendered pictures (benchmarks measure a first build).
void zClearBitmapResourceCache();
