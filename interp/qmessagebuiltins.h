// Handlers of the message built-ins: MESSAGE, WMESSAGE and SMESSAGE show a
// box with OK; YNMESSAGE, YNCMESSAGE and OCMESSAGE ask a question and, in
// their function form (operand 1), answer 1 for Yes or OK, -1 for No and 0
// for anything else. The boxes go through the user-interface service.
#pragma once

class qExecutor;

void builtinMessage(qExecutor& ex);     // MESSAGE title, text: information icon
void builtinWMessage(qExecutor& ex);    // WMESSAGE: exclamation icon
void builtinSMessage(qExecutor& ex);    // SMESSAGE: stop icon
void builtinYNMessage(qExecutor& ex);   // YNMESSAGE: Yes, No
void builtinYNCMessage(qExecutor& ex);  // YNCMESSAGE: Yes, No, Cancel
void builtinOCMessage(qExecutor& ex);   // OCMESSAGE: OK, Cancel
