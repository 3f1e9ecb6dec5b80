// The answers script of tavrun: what the message boxes, prompts, popup
// menus and file dialogs of a run answer, one answer a line, used in order.
//
//   button NAME     a message box: OK, Cancel, Abort, Retry, Ignore, Yes or No
//   input TEXT      a prompt: OK with TEXT (the rest of the line, may be
//                   empty; read as module text is, qTextFileToCp1252)
//   cancel          a prompt: Cancel
//   menu N          a popup menu: item N, counted from 1; 0 closes it unchosen
//   open PATH       the Open dialog: PATH; "open" alone cancels it
//   save PATH       the Save As dialog: PATH; "save" alone cancels it
//
// Blank lines and lines whose first non-blank character is # are skipped.
// When the script has no answer left, a message box takes its default
// button and a prompt is answered OK with an empty text.
#pragma once

#include "platform/qui.h"

#include <string>

// The headless service of a tavrun run.
class qAnswerUI : public qHeadlessUI {
public:
    using qHeadlessUI::qHeadlessUI;
    bool inputText(const std::string& caption, const std::string& prompt, std::string& text,
                   std::size_t maxLength, qWindow* owner) override;
};

// Queues the script's answers; false with "line N: ..." in error.
bool qLoadAnswerScript(const std::string& script, qHeadlessUI& ui, std::string& error);
