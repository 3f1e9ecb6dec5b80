// Memory sizes as users write them, in the settings file and on tavrun's
// command line.
#include "foundation/qmemory.h"

#include <cctype>
#include <cstdint>
#include <string>

bool qParseMemorySize(const std::string& text, std::uint64_t* bytes) noexcept {
    std::size_t i = 0;
    std::uint64_t n = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        const std::uint64_t d = static_cast<std::uint64_t>(text[i] - '0');
        // Tested before the step, so n * 10 + d cannot wrap.
        if (n > (UINT64_MAX - d) / 10) return false;
        n = n * 10 + d;
        ++i;
    }
    if (i == 0 || n == 0) return false;
    // A bare "512" counts MiB and gives 536870912.
    int shift = 20;
    if (i < text.size()) {
        switch (std::toupper(static_cast<unsigned char>(text[i]))) {
        case 'K': shift = 10; break;
        case 'M': shift = 20; break;
        case 'G': shift = 30; break;
        case 'T': shift = 40; break;
        default: return false;
        }
        // The letter must end the text, so "4GB" is refused while "4g" passes.
        if (++i != text.size()) return false;
    }
    // The shift would drop high bits beyond this bound: with T the largest n is 16777215.
    if (n > (UINT64_MAX >> shift)) return false;
    *bytes = n << shift;
    return true;
}
