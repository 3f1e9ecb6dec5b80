// Personal dictionary files: a first line naming the format, then one
// entry a line, "word<TAB>correction" (the correction may be empty), in
// UTF-8, sorted. In memory the entries are the program's 1252 bytes. A
// file is written through the one save protocol (foundation/qsavefile.h); the
// version it replaces is kept under the name with ".~dc".
#pragma once

#include <map>
#include <string>

// The first line of every personal dictionary file.
extern const char* const kPersonalDictHeader;

using qDictEntries = std::map<std::string, std::string>;

enum class qDictRead {
    ok,
    damaged,  // the file is there but a line (or the header) is not readable
    missing,  // no file, or one that cannot be opened
};

// Reads every readable entry into entries (emptied first).
qDictRead readPersonalDict(const std::string& path, qDictEntries& entries);
// The whole file written anew; true when it was.
bool writePersonalDict(const std::string& path, const qDictEntries& entries);
// The file's backup name: the name with ".~dc" for its extension.
std::string personalDictBackup(const std::string& path);
// A dictionary name as the user gives it is a plain file name: not empty,
// no "/", not "." or "..", no control character.
bool isPlainDictName(const std::string& name);
