// The program text on the plain line store: the one instantiation of the
// text model that tavrun links.
#include "editors/qprogtext.h"

#include "editors/qprogmodel_impl.h"

template class qProgModel<qTextStream>;

qProgText::qProgText(int maxLength, bool plainText) : qProgModel<qTextStream>(plainText, true, true)
{
    if (maxLength > 0)
        maxLineLength = maxLength < qMaxLineLength ? maxLength : qMaxLineLength;
    // A new text is one empty line; making it is no edit to undo.
    suspendRecording();
    insertLine(0, "", 0);
    resumeRecording();
}
