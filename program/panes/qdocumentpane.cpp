// The document panes' factory: the installed one, else the stand-in; and
// the installed documents' options dialog.
#include "program/panes/qdocumentpane.h"

#include "output/qprogramdocument.h"
#include "program/panes/qdocstandin.h"

namespace {
qDocumentPane::Factory& installed() {
    static qDocumentPane::Factory f;
    return f;
}
qDocumentPane::OptionsEditor& installedOptionsEditor() {
    static qDocumentPane::OptionsEditor e;
    return e;
}
std::function<void()>& installedColorReset() {
    static std::function<void()> r;
    return r;
}
}  // namespace

// document() has no const form, so the cast only lets a const pane reach it; an implementation of
// document() must therefore not change the pane.
bool qDocumentPane::isModified() const { return const_cast<qDocumentPane*>(this)->document().isModified(); }

void qDocumentPane::setFactory(Factory f) { installed() = std::move(f); }

const qDocumentPane::Factory& qDocumentPane::factory() { return installed(); }

std::unique_ptr<qDocumentPane> qDocumentPane::make(zWindow* parent, const std::string& title) {
    if (installed()) {
        if (auto pane = installed()(parent, title)) return pane;
    }
    return std::make_unique<qDocStandIn>(parent, title);
}

void qDocumentPane::setOptionsEditor(OptionsEditor e) { installedOptionsEditor() = std::move(e); }

int qDocumentPane::editOptions(zWindow* parent) {
    // A result of 0 covers both unchanged options and no dialog installed, so callers can't tell
    // them apart.
    return installedOptionsEditor() ? installedOptionsEditor()(parent) : 0;
}

void qDocumentPane::setColorOptionsReset(std::function<void()> reset) { installedColorReset() = std::move(reset); }

void qDocumentPane::resetColorOptions() {
    // An empty std::function throws when it is called, hence the test.
    if (installedColorReset()) installedColorReset()();
}
