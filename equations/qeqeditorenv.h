// What an equation writer takes from the application shell: the equation
// editor's options (the defaults of new equations, settings line
// "eqeditor") and the maker of a writer's own window display. The shell
// fills eqEditorEnv() at start-up and whenever the options change; the
// display layer installs the display maker. Until then writers use the
// built-in defaults (every option unset) and have no display of their own,
// as in jobs without a window (tests, the fuzz target).
#pragma once

#include <cstdint>
#include <string>

class qEqWriter;
class zDisplay;

// The equation editor's options, fields in the order of their settings
// line. Empty names and -1 numbers mean "unset": the writer then uses its
// own defaults (standard font entry 0, Greek entry 2, line spacing 20,
// names of 5 letters, base size 12, flags 3).
struct qEqEditorOptions {
    std::string standardFace;   // face of the standard font
    std::string greekFace;      // face of the Greek font
    int32_t lineSpacing = -1;   // percent of the base size
    int32_t maxNameLength = -1; // letters of a variable name
    int32_t baseSize = -1;      // points; below 1 counts as unset
    int32_t flags = -1;         // eqFlags: bit 0 auto spacing, bit 1 inherit base size
};

struct qEqEditorEnv {
    qEqEditorOptions options;
    // Makes a writer's own window display on the application's main
    // window, with the system's default font selected; null when it cannot.
    // Null maker: writers have no display of their own.
    zDisplay* (*makeWindowDisplay)() = nullptr;
    // Releases what makeWindowDisplay made (its font first).
    void (*releaseWindowDisplay)(zDisplay*) = nullptr;
    // Rebuilds a writer's big-symbol metrics (the display layer measures
    // them); what Undo and Redo of a base size call. Null: nothing.
    void (*rebuildSymbolMetrics)(qEqWriter&) = nullptr;
};

// The application's environment for equation writers (defaults until the
// shell and the display layer set it).
qEqEditorEnv& eqEditorEnv();
