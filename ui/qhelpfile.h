// qHelpFile: the help file "tavoret.hlp" in the install directory and the
// six things a caller asks of it - the contents, the keyword search, a
// keyword, a topic by number, a topic in a pop-up and the end of help. Each
// is one call of the help service installed for the application (the help
// viewer, ui/qhelpviewer, installs itself; tests install one that records
// the calls). With no service installed every call answers 0.
//
// Topic numbers are the help file's context numbers: run-time error topics
// (3000-3029, 3100-3104), compile-message codes and the equation dialog's.
#pragma once

#include <string>

// What the help file is asked for.
enum class qHelpCommand {
    Contents,     // the contents and index window
    PartialKey,   // a keyword (empty: the keyword search with an empty field)
    Context,      // a topic by its context number
    ContextPopup, // a topic by number in a pop-up window
    Quit,         // the application no longer needs the file
};

class qHelpService {
public:
    virtual ~qHelpService() = default;
    // One request on the help file at `path`; keyword for PartialKey, id
    // for Context and ContextPopup. Nonzero when the request was served.
    virtual int help(const std::string& path, qHelpCommand command, int id, const std::string& keyword) = 0;
};

// The installed service (null: none); answers the one installed before.
qHelpService* qSetHelpService(qHelpService* service);
qHelpService* qInstalledHelpService();

// Installs a service for the scope's life.
class qHelpServiceScope {
public:
    explicit qHelpServiceScope(qHelpService& service) : previous_(qSetHelpService(&service)) {}
    ~qHelpServiceScope() { qSetHelpService(previous_); }
    qHelpServiceScope(const qHelpServiceScope&) = delete;
    qHelpServiceScope& operator=(const qHelpServiceScope&) = delete;

private:
    qHelpService* previous_;
};

class qHelpFile {
public:
    // The file name of the help file.
    static constexpr const char* fileName = "tavoret.hlp";

    // "tavoret.hlp" in the folder of the running executable.
    qHelpFile();
    // The help file at an explicit path.
    explicit qHelpFile(std::string path) : path_(std::move(path)) {}
    // "tavoret.hlp" in a folder (ends in '/').
    static qHelpFile inFolder(const std::string& folder) { return qHelpFile(folder + fileName); }

    const std::string& path() const { return path_; }

    // The contents and index window.
    int showContents() const;
    // The keyword search, its field empty.
    int showSearch() const;
    // The keyword's topic, or the search at the nearest keyword.
    int showKeyword(const std::string& keyword) const;
    // The topic with that number; for 0 or below nothing is shown and the
    // number itself is the answer.
    int showTopic(int id) const;
    // The same in a pop-up window.
    int showPopup(int id) const;
    // Tells the viewer that the application no longer needs the file.
    int quit() const;

private:
    int call(qHelpCommand command, int id, const std::string& keyword) const;

    std::string path_;
};
