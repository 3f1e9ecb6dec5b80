// The help file's requests, each handed to the installed help service.
#include "ui/qhelpfile.h"

#include "foundation/qtavinfo.h"

namespace {
// Turns each help request into one call on a single process-wide service pointer, passing the path
// fixed at construction. The pointer is not owned: whoever installs a service must keep it alive
// and put the previous one back.
qHelpService* installedHelp = nullptr;
}

qHelpService* qSetHelpService(qHelpService* service) {
    qHelpService* previous = installedHelp;
    installedHelp = service;
    return previous;
}

qHelpService* qInstalledHelpService() { return installedHelp; }

qHelpFile::qHelpFile() : path_(qTavInfo::executableDirectory() + fileName) {}

int qHelpFile::call(qHelpCommand command, int id, const std::string& keyword) const {
    return installedHelp ? installedHelp->help(path_, command, id, keyword) : 0;
}

int qHelpFile::showContents() const { return call(qHelpCommand::Contents, 0, std::string()); }
int qHelpFile::showSearch() const { return call(qHelpCommand::PartialKey, 0, std::string()); }
// Shares its command with showSearch, so an empty keyword opens the plain search.
int qHelpFile::showKeyword(const std::string& keyword) const { return call(qHelpCommand::PartialKey, 0, keyword); }

int qHelpFile::showTopic(int id) const {
    // Returned before the service is asked, so 0 or a negative answer here says nothing about
    // whether help is installed.
    if (id <= 0) return id;
    return call(qHelpCommand::Context, id, std::string());
}

int qHelpFile::showPopup(int id) const {
    if (id <= 0) return id;
    return call(qHelpCommand::ContextPopup, id, std::string());
}

int qHelpFile::quit() const { return call(qHelpCommand::Quit, 0, std::string()); }
