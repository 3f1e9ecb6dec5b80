// The inner step of the extended-precision LU's trailing update: a block of
// two rows by two columns of the trailing matrix takes the products of a
// panel of L and U, one product at a time in ascending k, each product
// rounded to extended before it is subtracted, as the plain Crout order
// applies them. The x87 unit takes an 80-bit load only every four cycles or
// so, against two 64-bit loads a cycle: two a step, for L, ride along with
// the arithmetic, but four would bound the loop. So the U panel is packed as
// pairs of doubles whose x87 sum is the extended value bit for bit (a 64-bit
// load and one exact add). A step is then ten x87 operations for four
// products. On AMD Zen the unit's arithmetic is what bounds it: its adds
// and multiplies share one rate of about one a cycle, the loop runs at ten
// cycles a step, and with the L loads taken out it runs no faster; only
// fewer operations a product could go faster, and the two rounded
// operations of each product are the order itself. Eight registers hold no
// larger tile: four accumulators, the two L values, a U value and the copy
// a product is made in. Where multiplies and adds have ports of their own
// and 80-bit loads are cheap, the split's adds queue with the subtractions
// instead, and U as plain 80-bit loads (tile2x2Wide) may run faster; the
// LU measures which (wideLoadsFaster). Leans on qlinalg's row-list layout.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__)) && LDBL_MANT_DIG == 64
#define TAV_LU_X87_TILE 1
#endif

#ifdef TAV_LU_X87_TILE

namespace qlu {

// Splits v into hi + lo such that the extended sum (long double)hi + lo is v
// bit for bit, both parts zero or normal; false when no such pair is certain
// (magnitudes of 2^1023 and more or below 2^-959, infinities, NaN, encodings
// the x87 unit would not load as numbers). v is read in place, as bits: an
// x87 load and store of it would cost more than the whole split. Raises no
// floating-point flag.
inline bool splitExtended(const long double& v, double* hi, double* lo) {
    // hi is worked on the bits: the significand rounded to 53 bits, to
    // nearest with ties to even; lo is the signed remainder, at most 2^10
    // units of the last of v's 64 bits, so hi + lo is v exactly.
    // Unbiased exponents from -959 to 1022 keep hi normal and short of
    // overflow, and lo, a multiple of 2^(e-63), normal.
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &v, sizeof bytes);
    const unsigned se = bytes[8] | (bytes[9] << 8);
    const std::uint64_t sign = static_cast<std::uint64_t>(se >> 15) << 63;
    const int biased = static_cast<int>(se & 0x7fff);
    std::uint64_t m;
    std::memcpy(&m, bytes, sizeof m);
    std::uint64_t hiBits, loBits;
    if (biased == 0 && m == 0) {
        // A zero of either sign: the same zero twice keeps its sign in the sum.
        hiBits = loBits = sign;
    } else {
        const int e = biased - 16383;
        if (e < -959 || e > 1022 || (m >> 63) == 0) return false;
        // Without branches on the bits: which way a value rounds is as good
        // as random, and a mispredicted branch costs more than the sum.
        std::uint64_t top = m >> 11;
        const std::uint64_t rest = m & 0x7ff;
        const std::uint64_t up =
            static_cast<std::uint64_t>(rest > 0x400) | (static_cast<std::uint64_t>(rest == 0x400) & top);
        top += up;
        const std::uint64_t carry = top >> 53;  // rounded up to 2^53
        top >>= carry;
        const int eh = e + static_cast<int>(carry);
        hiBits = sign | static_cast<std::uint64_t>(eh + 1023) << 52 | (top & ((std::uint64_t{1} << 52) - 1));
        const std::int64_t d = static_cast<std::int64_t>(rest) - static_cast<std::int64_t>(up << 11);
        // lo is d units of 2^(e-63): a whole number of at most 11 bits,
        // converted exactly, times a power of two that is normal from
        // e = -959 up, which the product, exact, stays. Two instructions
        // where the bits of lo built one by one took about a third of the
        // split. An exact hi leaves +0, then a zero of hi's sign, which adds
        // nothing.
        const std::uint64_t unitBits = static_cast<std::uint64_t>(e - 63 + 1023) << 52;
        double unit;
        std::memcpy(&unit, &unitBits, sizeof unit);
        const double loMagnitude = static_cast<double>(d) * unit;
        std::memcpy(&loBits, &loMagnitude, sizeof loBits);
        loBits ^= sign;
    }
    std::memcpy(hi, &hiBits, sizeof *hi);
    std::memcpy(lo, &loBits, sizeof *lo);
    return true;
}

// x[r][c] -= L[r][k] U[k][c] for k in [k0, k1), rows r0 and r0+1, columns
// c and c+1 (x0 = &x[r0][c], x1 = &x[r0+1][c]), where l0 = &L[r0][k0],
// l1 = &L[r0+1][k0] and u holds, for each k in turn, the split pairs of
// U[k][c] and U[k][c+1] (hi, lo, hi, lo). depth = k1 - k0 >= 1.
void tile2x2(long double* x0, long double* x1, const long double* l0, const long double* l1, const double* u,
             int depth);

// The same products with U as it is: u holds, for each k in turn, U[k][c]
// and U[k][c+1] in 16-byte slots (32 bytes a step, the size of the split
// pairs), each taken by an 80-bit load. For processors whose 80-bit loads
// are cheap enough that the adds of the split, which queue with the
// subtractions where the multiplies have a port of their own, cost more.
void tile2x2Wide(long double* x0, long double* x1, const long double* l0, const long double* l1,
                 const long double* u, int depth);

// tile2x2 and tile2x2Wide over `pairs` >= 1 column pairs side by side: pair
// q updates x0 + 2q and x1 + 2q from u + q * uStride (uStride in doubles,
// at least 4 * depth), all with the same L. With `chained`, the two rows are
// consecutive rows of U being solved, x0's row the one just above x1's:
// after the products of the depth, x1's elements take one more, l1[depth]
// (x1's element in x0's row) times x0's element, now final, as they come
// off the registers.
void tile2x2Pairs(long double* x0, long double* x1, const long double* l0, const long double* l1, const double* u,
                  int depth, int pairs, long uStride, bool chained = false);
void tile2x2WidePairs(long double* x0, long double* x1, const long double* l0, const long double* l1,
                      const long double* u, int depth, int pairs, long uStride, bool chained = false);

// Whether U goes to the tile as 80-bit values (tile2x2Wide) rather than as
// split pairs on this machine: the faster of the two, each timed on operands
// in the first-level cache the first time a large factorisation asks
// (`large`; a small one takes the split pairs rather than wait for the
// measurement, unless it was made). The two take the same products in the
// same order, so the choice changes the time alone, never a bit of the
// results.
bool wideLoadsFaster(bool large);

// Tests: every later answer of wideLoadsFaster is `wide` (0 or 1); -1
// returns to the measured one.
void forceWideLoads(int wide);

} // namespace qlu

#endif
