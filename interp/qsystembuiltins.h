// Handlers of the built-ins that reach outside the program's values: the
// clock, the time of day, a command of the system, the program's working
// directory and loading a picture into a matrix.
#pragma once

#include <ctime>
#include <string>

class qExecutor;

void builtinClock(qExecutor& ex);      // CLOCK: milliseconds since the process started
void builtinTime(qExecutor& ex);       // TIME: "MM/DD/YY HH:MM:SS", local time
void builtinSystem(qExecutor& ex);     // SYSTEM(cmd): the command's exit status
void builtinDirectory(qExecutor& ex);  // DIRECTORY path: the working directory
void builtinBitmap(qExecutor& ex);     // BITMAP(file): colours R*65536+G*256+B, height x width

// TIME's text for a calendar time in the local time zone: "MM/DD/YY
// HH:MM:SS", 24-hour, whatever the process locale.
std::string qTimeText(std::time_t t);
// Runs cmd with /bin/sh -c in a child whose working directory is folder
// (empty: the process's own), after flushing every output stream. Answers
// the exit status, 128 + n after signal n, -1 when no shell could start or
// the folder cannot be entered. The process's own directory never changes.
int qRunCommand(const std::string& cmd, const std::string& folder);
