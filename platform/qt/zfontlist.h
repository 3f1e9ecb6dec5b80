// The faces the font-name lists offer: the four faces documents name by
// their Windows names first (Times New Roman, Arial, Symbol, Courier New,
// drawn with the metric-compatible families installed), then every
// installed family in the font database's order.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> zInstalledFaces();
