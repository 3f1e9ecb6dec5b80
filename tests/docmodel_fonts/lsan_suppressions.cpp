// Leak checking of this test program: fontconfig keeps its configuration
// caches for the life of the process. Built in, so the suppression holds
// however the program is started (CTest passes only the first variable of
// the test environment list to discovered tests).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
