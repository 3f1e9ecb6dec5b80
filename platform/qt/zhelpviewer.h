// The help viewer's windows: zHelpViewer, a window of its own beside its
// owner with a browser of HTML pages on the right and, on the left, two
// tabs: the contents tree and the keyword index (a line edit over a list of
// keywords; each typed letter selects the nearest keyword, which the owner
// computes). zHelpPopup: a small frameless browser that shows one topic
// beside the mouse and closes on a click or a key.
//
// The windows know pages only as file paths with an optional anchor; what
// the pages are, and which page a contents entry or a keyword leads to, is
// the business of the help service above (ui/qhelpviewer).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/zwindow.h"

// One line of the contents tree: its depth (0 at the top), its title and
// the page it leads to ("file.html#anchor", relative to the pages' folder).
struct zHelpContentsEntry {
    int level = 0;
    std::string title;
    std::string target;
};

class zHelpViewer : public zWindow {
public:
    // A viewer window owned by `owner` (it stays above it and goes with
    // it); hidden until a page is shown.
    explicit zHelpViewer(zWindow* owner);
    ~zHelpViewer() override;

    // The folder the pages' relative links start from (ends in '/').
    void setPageFolder(const std::string& folder);
    void setContents(const std::vector<zHelpContentsEntry>& entries);
    // The keywords of the index, in the order shown.
    void setKeywords(const std::vector<std::string>& words);
    // For a typed text, the row of the index to select (-1: none).
    void setIndexFinder(std::function<int(const std::string&)> finder) { finder_ = std::move(finder); }
    // A keyword of the index was chosen (double click, Enter): its row.
    void setKeywordHandler(std::function<void(int row)> handler) { onKeyword_ = std::move(handler); }

    // Shows the page ("file.html#anchor") and the contents tab; note: a
    // line above the page (empty: no line). Shows and raises the window.
    void showPage(const std::string& target, const std::string& note = std::string());
    // Shows the index tab with `text` in its field and the nearest keyword
    // selected; the field takes the keyboard focus.
    void showIndex(const std::string& text);
    // Closes the window (it can be shown again).
    void closeViewer();

    // ---- state (tests, the service) ----
    bool isShown() const;
    bool indexShown() const;
    std::string currentTarget() const;  // "file.html#anchor" last shown
    std::string note() const;
    std::string indexText() const;
    int selectedKeyword() const;  // row, -1 when none

    // Toolkit side.
    void indexTextChanged(const std::string& text);
    void keywordChosen(int row);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::function<int(const std::string&)> finder_;
    std::function<void(int)> onKeyword_;
};

class zHelpPopup : public zWindow {
public:
    explicit zHelpPopup(zWindow* owner);
    ~zHelpPopup() override;
    // Shows the page at the mouse (kept on the screen).
    void showPage(const std::string& pageFolder, const std::string& target);
    void closePopup();
    bool isShown() const;
    std::string currentTarget() const;

private:
    std::string target_;
};
