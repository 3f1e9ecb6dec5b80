// Whether this build runs under a sanitizer, and which (gcc or clang).
// TAV_SANITIZED (AddressSanitizer): code that leaves memory to the process
// exit, poisons its own free records, or measures memory and time must
// know: the sanitizer's leak check would report what is left, and its
// figures are the sanitizer's, not the program's. TAV_THREAD_SANITIZED
// (ThreadSanitizer): no leak check, but, as under AddressSanitizer, the
// sanitizer's runtime serves malloc and lays blocks out its own way
// (TAV_SANITIZER_MALLOC for either).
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

#if defined(__SANITIZE_THREAD__)
#define TAV_THREAD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAV_THREAD_SANITIZED 1
#endif
#endif
#ifndef TAV_THREAD_SANITIZED
#define TAV_THREAD_SANITIZED 0
#endif

#define TAV_SANITIZER_MALLOC (TAV_SANITIZED || TAV_THREAD_SANITIZED)

inline constexpr bool qSanitizedBuild = TAV_SANITIZED != 0;
inline constexpr bool qThreadSanitizedBuild = TAV_THREAD_SANITIZED != 0;
