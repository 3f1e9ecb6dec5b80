// The project's version, from the build (foundation's CMakeLists.txt).
#include "foundation/qversion.h"

#ifndef TAV_PROJECT_VERSION
#error "TAV_PROJECT_VERSION: the project's version, from CMake"
#endif

const char* qProductVersionText() { return "Version " TAV_PROJECT_VERSION; }

std::string qAboutText() { return std::string(qProductName) + "\n" + qProductVersionText(); }
