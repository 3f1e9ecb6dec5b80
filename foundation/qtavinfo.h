// Where Tavoret is installed, where its settings file is, the recently used
// program files of the File menu and the programs that were open when it
// last closed.
//
// The install directory is the folder of the running executable. The
// settings file is Tavoret.ini in $XDG_CONFIG_HOME/Tavoret/ (by default
// ~/.config/Tavoret/); its folder is made on the first write and nothing is
// ever written outside it.
//
// Settings file format: a sequence of sections, each a line with the
// section's name in square brackets followed by its lines. [lastfiles]
// holds up to 5 paths, most recent first, and [programs] up to 8 paths, one
// a line; [tabs] holds, for each of those programs in the same order, a
// line with the number of its open module files and the part it showed,
// followed by the module files' paths one a line; [memory] holds the memory budget of a program's run (a number of
// MiB, or a number with K, M, G or T; without it the default limit of
// qMemDefaultBudget, worked out at each run's start); [threads] holds the number of threads
// the numerical kernels may use (0 or missing: one per core); every other
// section (editor, document, desktop, dictionary, eqeditor) holds one line
// of values owned by an option object.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/qui.h"

// The product word: captions of messages, the settings file's name.
inline constexpr const char* qProductWord = "Tavoret";

// The user's home folder, ending with '/': $HOME when it holds an absolute
// path, else the home the password database gives the user (as the XDG
// rules and glibc have it for an unset HOME); empty when neither is an
// absolute path.
std::string qHomeFolder();

// A folder of the XDG base-directory rules, ending with '/': the variable's
// value when it is an absolute path (a relative one is ignored, as the
// rules say), else the home folder followed by underHome (".config",
// ".local/share"); empty when there is no home folder either.
std::string qXdgFolder(const char* variable, const char* underHome);

// A path can be kept in the line-per-entry settings file only when it is
// not empty and holds no line break.
bool qIsStorablePath(const std::string& path);

class qLastFiles {
public:
    static constexpr int32_t maxFiles = 5;

    int32_t count = 0;
    std::string slots[maxFiles];
    // Slot numbers, most recent first: position i of the list is slot order[i].
    int32_t order[maxFiles] = {0, 1, 2, 3, 4};

    // Makes the path the most recent one. A path already listed (compared
    // exactly) moves to the front; a new one takes a free slot, or the least
    // recent one's when the list is full. A null, empty or unstorable path
    // is ignored (false).
    bool add(const char* path);
    bool add(const std::string& path);

    // The path at a position of the most-recent-first order; the empty text
    // past the count.
    const std::string& at(int32_t position) const;

    // Keeps the recent-file entries of a menu: items firstId, firstId + 1, ...
    // with the texts "&1 path", "&2 path", ... Without a path (the first
    // build at start-up) a separator and the entries are appended, nothing
    // at all when the list is empty. With a path (a program opened, saved or
    // closed) the path is added, the old entries deleted and the new ones
    // appended; the first file ever added brings its separator with it. An
    // empty or unstorable path changes nothing.
    void buildRecentMenu(qMenu& menu, int firstId, const char* path);

    // The paths most recent first, each followed by a newline.
    void writeLines(std::FILE* stream) const;

private:
    std::string empty_;
};

// What a program window showed in its module area when it was remembered:
// the module files open in a tab, in tab order, by their full paths, and
// the part shown (0 the main module, -1 the Extra module, -2 the input
// file, k the k-th of the modules).
struct qOpenTabs {
    // More is a settings file gone wrong, not a program's tabs.
    static constexpr int32_t maxModules = 1024;

    std::vector<std::string> modules;
    int32_t shown = 0;

    // The "[tabs]" lines of one program; with a shown part that names no
    // part, or a path the file cannot keep, the part shown is the main
    // module's and the path is left out.
    void writeLines(std::FILE* stream) const;
    // Reads what writeLines wrote; false, with nothing taken, at a line
    // that does not read so (a section's header, the file's end).
    bool readLines(std::FILE* stream);
};

class qLastPrograms {
public:
    static constexpr int32_t maxPrograms = 8;

    std::string slots[maxPrograms];
    // The module tabs of each program (slot by slot).
    qOpenTabs tabs[maxPrograms];
    int32_t count = 0;
    // -1 when unused; the shell walks the list from count - 1 down at
    // start-up, and resets count and cursor before refilling it at shut-down.
    int32_t cursor = -1;

    // Appends a path to a list that is not full; false (nothing changed)
    // when it is full or the path cannot be stored.
    bool append(const std::string& path, const qOpenTabs& open = {});
    // The paths in list order, each followed by a newline; answers the count.
    int32_t writeLines(std::FILE* stream) const;
    // The tabs of the programs in list order (qOpenTabs::writeLines).
    void writeTabLines(std::FILE* stream) const;
};

// Finds the line "[name]" (exact, case-sensitive) from the start of the
// stream and leaves the stream at the line after it. Only a line that
// begins with '[' is a section header, so a '[' inside a value line never
// hides the next section. 1 when found, 0 at the end of the file.
int findIniSection(std::FILE* stream, const char* name);

class qTavInfo {
public:
    std::string installDirectory;  // ends in '/'
    std::string settingsFile;
    qLastFiles lastFiles;
    qLastPrograms programs;
    // The [memory] line as read (empty: none); written back as it is.
    std::string memoryLimit;
    // Threads of the numerical kernels ([threads]); 0: one per core.
    int32_t workThreads = 0;

    // The executable's folder and the settings file of the user's config
    // folder; reads the two list sections.
    qTavInfo();
    // Explicit locations (tests, and a run with its own settings).
    qTavInfo(const std::string& installDir, const std::string& settingsPath);

    // The line after the section's header, at most size - 1 characters; the
    // empty text when that line is a header or the file ends. When the file
    // or the section is missing the buffer is left unchanged.
    void readSetting(const char* name, char* buffer, int size) const;
    // The same into a string; false (value unchanged) when the file or the
    // section is missing.
    bool readSetting(const char* name, std::string& value) const;

    // Appends "[name]\n" and "value\n". False, writing nothing, when the file
    // cannot be opened or the name or value would break the file's lines.
    bool appendSetting(const char* name, const char* value) const;

    // The memory limit of a run: the [memory] setting when it reads as a
    // size, else 0 for the default limit, which each run's start works out
    // afresh (qMemSetRunLimit).
    std::uint64_t memoryBudget() const;

    // Rewrites the file with [lastfiles], [programs], [tabs] when a program
    // is listed, [memory] when it was
    // read and [threads] when workThreads is set. False when the file cannot
    // be written. The shell then appends its option sections. On its own it
    // replaces the file in one step, as commitRewrite does.
    bool writeIniFile() const;

    // A rewrite of the whole file in one step, so that a full disk or a
    // failing write never leaves it cut short: after beginRewrite,
    // writeIniFile and appendSetting collect the new file in memory, and
    // commitRewrite writes it under a temporary name in the same folder,
    // flushes it to the disk and renames it over the file. When any step
    // fails the old file stays as it was, the temporary file is removed,
    // and *reason (when given) receives the system's reason.
    void beginRewrite() const;
    bool commitRewrite(std::string* reason = nullptr) const;

    // The folder of the running executable, ending in '/'.
    static std::string executableDirectory();
    // Tavoret/Tavoret.ini in the XDG config folder (qXdgFolder: by default
    // ~/.config); empty when there is no home folder.
    static std::string defaultSettingsFile();

private:
    struct Pending;
    void load();
    std::FILE* openForWriting(const char* mode) const;
    bool writeSections(std::FILE* f) const;
    // The new file while a rewrite collects it (shared by copies).
    mutable std::shared_ptr<Pending> pending_;
};
