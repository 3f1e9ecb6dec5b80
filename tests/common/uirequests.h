// What a test reads back from the headless user interface (platform/qui.h):
// the message boxes it was asked to show, in order, and its beeps.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/qui.h"

// The message boxes' requests.
inline std::vector<qUIRequest> tavBoxRequests(const qHeadlessUI& ui) {
    std::vector<qUIRequest> out;
    for (const qUIRequest& r : ui.requests())
        if (r.kind == qUIRequestKind::Message) out.push_back(r);
    return out;
}

// The message boxes' texts.
inline std::vector<std::string> tavBoxTexts(const qHeadlessUI& ui) {
    std::vector<std::string> out;
    for (const qUIRequest& r : tavBoxRequests(ui)) out.push_back(r.text);
    return out;
}

// The message boxes, each as its caption and its text.
inline std::vector<std::pair<std::string, std::string>> tavBoxes(const qHeadlessUI& ui) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const qUIRequest& r : tavBoxRequests(ui)) out.emplace_back(r.caption, r.text);
    return out;
}

// The message boxes, each as "caption|text".
inline std::vector<std::string> tavBoxLines(const qHeadlessUI& ui) {
    std::vector<std::string> out;
    for (const qUIRequest& r : tavBoxRequests(ui)) out.push_back(r.caption + "|" + r.text);
    return out;
}

// Every request but the beeps: what the user was asked.
inline std::vector<qUIRequest> tavAsked(const qHeadlessUI& ui) {
    std::vector<qUIRequest> out;
    for (const qUIRequest& r : ui.requests())
        if (r.kind != qUIRequestKind::Beep) out.push_back(r);
    return out;
}

inline int tavBeeps(const qHeadlessUI& ui) {
    int n = 0;
    for (const qUIRequest& r : ui.requests()) n += r.kind == qUIRequestKind::Beep;
    return n;
}
