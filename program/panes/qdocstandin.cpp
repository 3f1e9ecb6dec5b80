// The Report and Draft stand-ins.
#include "program/panes/qdocstandin.h"

#include "platform/qt/zapp.h"
#include "program/panes/qprogram.h"

qDocStandIn::qDocStandIn(zWindow* parent, const std::string& t) : qPane(parent), title(t) {
    setBackgroundColor(zApp::instance().sysColor(zCOLOR_WINDOW));
}

void qDocStandIn::markChangedObjects(bool repaintNow) { calls += repaintNow ? "mark!;" : "mark;"; }
void qDocStandIn::unbindObjects() { calls += "unbind;"; }
void qDocStandIn::setEditable(bool on) {
    editable = on;
    calls += on ? "edit1;" : "edit0;";
}
void qDocStandIn::clearSelection() { calls += "clearsel;"; }

int qDocStandIn::draw(const zRect& update) {
    ++paints;
    display().fillRect(update, backgroundColor());
    return 1;
}

int qDocStandIn::onFocus(bool gained) {
    qPane::onFocus(gained);
    if (gained && program) program->setActivePane(this);
    return 1;
}
