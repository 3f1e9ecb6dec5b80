// Whether this build runs under AddressSanitizer (gcc or clang). Code that
// leaves memory to the process exit, poisons its own free records, or
// measures memory and time must know: the sanitizer's leak check would
// report what is left, and its figures are the sanitizer's, not the
// program's.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TAV_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAV_SANITIZED 1
#endif
#endif
#ifndef TAV_SANITIZED
#define TAV_SANITIZED 0
#endif

inline constexpr bool qSanitizedBuild = TAV_SANITIZED != 0;
