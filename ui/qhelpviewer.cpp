// The help service over the viewer windows and the help index.
#include "ui/qhelpviewer.h"

#include <algorithm>
#include <vector>

#include "platform/qt/zhelpviewer.h"

namespace {
// The viewers alive, so that one that goes is never handed back to the
// application by another (frames need not go in the order they came).
std::vector<qHelpViewer*>& liveViewers() {
    // The function-local list is built inside the first viewer's constructor, so it outlives even
    // a viewer with static storage.
    static std::vector<qHelpViewer*> list;
    return list;
}
}  // namespace

qHelpViewer::qHelpViewer(zWindow* owner) : owner_(owner) {
    previous_ = qSetHelpService(this);
    liveViewers().push_back(this);
}

qHelpViewer::~qHelpViewer() {
    auto& live = liveViewers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // A viewer that would have restored this one now restores its predecessor. With A, B and C
    // installed in that order, destroying B turns C's previous_ from B into A.
    for (qHelpViewer* v : live)
        if (v->previous_ == this) v->previous_ = previous_;
    // Another service installed over this one stays.
    if (qInstalledHelpService() == this) qSetHelpService(previous_);
    // The windows go here, while index_ still lives: it is declared after them, so member
    // destruction would take it first, and the viewer's handlers read it.
    popup_.reset();
    viewer_.reset();
}

bool qHelpViewer::load(const std::string& path) {
    // Only a successful read is reused; a path that failed is read again at the next request.
    if (loadedPath_ == path && loaded_) return true;
    loadedPath_ = path;
    loaded_ = index_.read(path);
    // Cleared on failure too, so that the emptied index replaces the old file's contents and
    // keywords in a viewer already made.
    viewerFilled_ = false;
    return loaded_;
}

void qHelpViewer::ensureViewer() {
    if (!viewer_) {
        viewer_ = std::make_unique<zHelpViewer>(owner_);
        // Both handlers reach index_ through this when they are called, so they are set once and
        // still serve after another file is loaded.
        viewer_->setIndexFinder([this](const std::string& text) { return index_.nearestKeyword(text); });
        viewer_->setKeywordHandler([this](int row) {
            if (row >= 0 && row < static_cast<int>(index_.keywords().size()))
                viewer_->showPage(index_.keywords()[static_cast<std::size_t>(row)].target);
        });
    }
    if (!viewerFilled_) {
        viewer_->setPageFolder(index_.pageFolder());
        std::vector<zHelpContentsEntry> entries;
        for (const qHelpIndex::Contents& c : index_.contents()) entries.push_back({c.level, c.title, c.target});
        viewer_->setContents(entries);
        std::vector<std::string> words;
        words.reserve(index_.keywords().size());
        for (const qHelpIndex::Keyword& k : index_.keywords()) words.push_back(k.word);
        viewer_->setKeywords(words);
        viewerFilled_ = true;
    }
}

int qHelpViewer::showContents(const std::string& note) {
    ensureViewer();
    viewer_->showPage(index_.contentsTarget(), note);
    return 1;
}

int qHelpViewer::help(const std::string& path, qHelpCommand command, int id, const std::string& keyword) {
    // Handled before load, so that quitting neither reads a file nor makes a window.
    if (command == qHelpCommand::Quit) {
        if (popup_) popup_->closePopup();
        if (viewer_) viewer_->closeViewer();
        return 1;
    }
    if (!load(path)) {
        // No pages to show: the window says why rather than stay empty.
        showContents(index_.error());
        // An unreadable file answers 0, while an unknown keyword or topic answers 1 once the
        // contents are up.
        return 0;
    }
    switch (command) {
        case qHelpCommand::Contents: return showContents(std::string());
        case qHelpCommand::PartialKey: {
            ensureViewer();
            if (keyword.empty()) {
                viewer_->showIndex(std::string());
                return 1;
            }
            // Exact match first, then the index, then the contents. If "print" is the nearest
            // keyword, "prinz" is not found but shares "prin", so the index opens on the typed
            // text.
            const int row = index_.findKeyword(keyword);
            if (row >= 0) {
                viewer_->showPage(index_.keywords()[static_cast<std::size_t>(row)].target);
                return 1;
            }
            if (index_.nearestKeyword(keyword) >= 0) {
                viewer_->showIndex(keyword);
                return 1;
            }
            return showContents("No help on \"" + keyword + "\"; the contents are shown.");
        }
        case qHelpCommand::Context:
        case qHelpCommand::ContextPopup: {
            const std::string target = index_.topicTarget(id);
            if (target.empty())
                return showContents("No help topic numbered " + std::to_string(id) + "; the contents are shown.");
            if (command == qHelpCommand::Context) {
                ensureViewer();
                viewer_->showPage(target);
            } else {
                // ensureViewer does not fill the pop-up, so it is given the page folder with every
                // page.
                if (!popup_) popup_ = std::make_unique<zHelpPopup>(owner_);
                popup_->showPage(index_.pageFolder(), target);
            }
            return 1;
        }
        case qHelpCommand::Quit: break;
    }
    return 0;
}
