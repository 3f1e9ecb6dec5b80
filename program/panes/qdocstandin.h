// qDocStandIn: the Report or the Draft of a program window until the
// document editor takes their place - an empty pane that answers the calls
// the program window makes of a document (live objects, editing, selection,
// modified state) and records them, so that the window's handling of its
// documents can be driven and checked already.
#pragma once

#include <cstdint>
#include <string>

#include "ui/qpane.h"

class qDocStandIn : public qPane {
public:
    qDocStandIn(zWindow* parent, const std::string& title);

    std::string title;
    bool modified = false;
    bool editable = true;
    // What the window asked, in order (tests read it).
    std::string calls;

    void markChangedObjects(bool repaintNow);
    void unbindObjects();
    void setEditable(bool on);
    void clearSelection();
    bool isModified() const { return modified; }

    int draw(const zRect& update) override;
    int onFocus(bool gained) override;

    // The window the pane reports its focus to.
    class qProgram* program = nullptr;
};
