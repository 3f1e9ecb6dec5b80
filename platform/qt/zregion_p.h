// zRegion's Qt side, for the toolkit's own .cpp files.
#pragma once

#include <QRegion>

#include "platform/qt/zregion.h"

struct zRegion::Impl {
    QRegion region;
};
