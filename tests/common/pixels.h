// A pixel of a grabbed picture judged as a reader of it would: dark (ink)
// when its grey is below 160, whatever its hue.
#pragma once

#include "platform/qt/zgeom.h"

inline bool tavIsDark(zColor c) { return zRed(c) + zGreen(c) + zBlue(c) < 3 * 160; }
