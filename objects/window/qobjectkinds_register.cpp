// The registrations of the table, variable and picture objects' kinds (see
// the header): each kind's own registration, called in turn.
#include "objects/window/qobjectkinds_register.h"

#include "objects/window/qpicture.h"

void registerObjectKinds() { registerPictureKinds(); }
