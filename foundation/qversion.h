// The product's name and version as Help About shows them. The version is
// the project's own: the one the project() line of the top CMakeLists.txt
// declares, which the build hands to qversion.cpp alone.
#pragma once

#include <string>

inline constexpr const char* qProductName = "Tavoret Pro";

// "Version " and the project's version ("Version 0.1").
const char* qProductVersionText();

// The About text: the product's name, a line break, the version text.
std::string qAboutText();
