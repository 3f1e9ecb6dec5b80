// qHelpViewer: the help service of the application - one viewer window
// (zHelpViewer) and one pop-up (zHelpPopup), owned by the main frame, over
// the help index (qHelpIndex) of the file each request names. It installs
// itself as the help service while it lives, so every qHelpFile of the
// application reaches it.
//
// Contents shows the contents page; the keyword search opens the index with
// its field empty; a keyword shows its topic when the index holds it (case
// ignored), else the index at the nearest keyword; a topic or a pop-up shows
// the topic of its number. What the index does not know - a number without
// a topic, a keyword that shares not even its first letter with one, or an
// unreadable help file - shows the contents with a one-line note, never an
// empty window. Quit closes the viewer and the pop-up.
#pragma once

#include <memory>
#include <string>

#include "ui/qhelpfile.h"
#include "ui/qhelpindex.h"

class zHelpPopup;
class zHelpViewer;
class zWindow;

class qHelpViewer : public qHelpService {
public:
    // owner: the main frame's window (null in tests of the viewer alone).
    explicit qHelpViewer(zWindow* owner);
    ~qHelpViewer() override;

    int help(const std::string& path, qHelpCommand command, int id, const std::string& keyword) override;

    // The windows (made at the first request; null before).
    zHelpViewer* viewer() const { return viewer_.get(); }
    zHelpPopup* popup() const { return popup_.get(); }
    // The index of the last file asked for.
    const qHelpIndex& index() const { return index_; }

private:
    // Reads the index unless it is the one read last; false when it cannot
    // be read (the reason in index().error()).
    bool load(const std::string& path);
    void ensureViewer();
    // The contents page with a note.
    int showContents(const std::string& note);

    zWindow* owner_;
    qHelpService* previous_ = nullptr;
    std::unique_ptr<zHelpViewer> viewer_;
    std::unique_ptr<zHelpPopup> popup_;
    qHelpIndex index_;
    std::string loadedPath_;
    bool loaded_ = false;
    bool viewerFilled_ = false;
};
