// A view's bound variable, live or frozen. While live, `shown` is the
// program's variable. Freezing keeps the live one in `other` and shows a
// copy the view owns (only when there is a value to copy); a temporary is not
// kept, since it ends with the statement that made it. Who owns `shown`
// follows the view's frozen flag alone.
#pragma once

struct qVar;

// Freezes: answers true when the view is frozen afterwards; a copy that
// cannot be made leaves the view live and its variables as they were.
bool freezeVar(qVar*& shown, qVar*& other, bool copyable);
// Thaws: destroys the owned copy and shows the live variable again.
void thawVar(qVar*& shown, qVar*& other);
