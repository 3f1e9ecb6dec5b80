// Find, Replace and Go to Page from the document pane.
#include "doceditor/qdocpane.h"

#include "platform/qui.h"

void qDocPane::findCommand(int /*id*/) { qUI().beep(); }

void qDocPane::goToPageCommand() { qUI().beep(); }
