// The user-library bridge as a whole: installs the DLL caller in the
// executor, the callback maker and the error function in the linker and the
// releasers of closures and prepared calls. tavrun (and later the window)
// installs it once before the first link.
#pragma once

namespace qNativeBridge {

void install();

}  // namespace qNativeBridge
