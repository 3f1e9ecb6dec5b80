// The settings line "eqeditor" of the equation editor's options
// (qEqEditorOptions, qeqeditorenv.h): the two face names, line spacing,
// name length, base size and the flag word. The shell reads the line into
// eqEditorEnv().options at start-up and appends it at exit.
#pragma once

#include <string>

#include "equations/qeqeditorenv.h"

class qTavInfo;

// Standard face, ",", Greek face, ",", then a blank before each of the
// three numbers and the flag word, whose two low bits are written inverted
// (so the unset -1 is written as 0 and reads back as 3).
std::string eqEditorOptionsLine(const qEqEditorOptions& options);
// Takes a line: nothing when the first separator is not ",", only the
// standard face when the second is not ","; a number that cannot be read
// keeps its field and all later ones.
void readEqEditorOptionsLine(qEqEditorOptions& options, const std::string& line);
// Reads the "eqeditor" section (a missing one changes nothing) and appends
// it.
void readEqEditorOptions(qEqEditorOptions& options, const qTavInfo& info);
bool writeEqEditorOptions(const qEqEditorOptions& options, const qTavInfo& info);
