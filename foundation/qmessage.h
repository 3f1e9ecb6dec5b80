// Message boxes. Each object shows a modal box in its constructor, through
// the user-interface service, and keeps the button the user pressed. The
// caption is the caller's (most often the product word "Tavoret"); a null
// owner means the application's main frame.
//
// Range warnings: the standard text a dialog shows when a number field lies
// outside its bounds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/qui.h"

// A message text: a C text (null reads as empty) or a string.
struct qMessageText {
    std::string_view view;
    qMessageText(const char* text) : view(text ? text : "") {}
    qMessageText(const std::string& text) : view(text) {}
    qMessageText(std::string_view text) : view(text) {}
};

class qMessage {
public:
    // The pressed button: qIDOK 1, qIDCANCEL 2, qIDRETRY 4, qIDYES 6, qIDNO 7.
    int32_t result = 0;

    // Shows the box with the caller's style and stores the answer.
    qMessage(qMessageText text, qMessageText caption, uint32_t style, qWindow* owner = nullptr);
    // A message not yet shown (result 0), for the range warnings to answer in.
    qMessage() = default;

    bool yes() const { return result == qIDYES; }
    bool no() const { return result == qIDNO; }
    bool ok() const { return result == qIDOK; }
    bool cancelled() const { return result == qIDCANCEL; }
};

// Information icon, OK.
class qIMessage : public qMessage {
public:
    static constexpr uint32_t style = qMB_ICONINFORMATION | qMB_OK;  // 0x40
    qIMessage(qMessageText text, qMessageText caption, qWindow* owner = nullptr)
        : qMessage(text, caption, style, owner) {}
};

// Exclamation icon, OK.
class qEMessage : public qMessage {
public:
    static constexpr uint32_t style = qMB_ICONEXCLAMATION | qMB_OK;  // 0x30
    qEMessage(qMessageText text, qMessageText caption, qWindow* owner = nullptr)
        : qMessage(text, caption, style, owner) {}
};

// Stop icon, OK.
class qHMessage : public qMessage {
public:
    static constexpr uint32_t style = qMB_ICONSTOP | qMB_OK;  // 0x10
    qHMessage(qMessageText text, qMessageText caption, qWindow* owner = nullptr)
        : qMessage(text, caption, style, owner) {}
};

// Question icon, Yes and No.
class qYNMessage : public qMessage {
public:
    static constexpr uint32_t style = qMB_ICONQUESTION | qMB_YESNO;  // 0x24
    qYNMessage(qMessageText text, qMessageText caption, qWindow* owner = nullptr)
        : qMessage(text, caption, style, owner) {}
};

// Question icon, Yes, No and Cancel.
class qYNCMessage : public qMessage {
public:
    static constexpr uint32_t style = qMB_ICONQUESTION | qMB_YESNOCANCEL;  // 0x23
    qYNCMessage(qMessageText text, qMessageText caption, qWindow* owner = nullptr)
        : qMessage(text, caption, style, owner) {}
};

// Question icon, OK and Cancel.
class qOKCMessage : public qMessage {
public:
    static constexpr uint32_t style = qMB_ICONQUESTION | qMB_OKCANCEL;  // 0x21
    qOKCMessage(qMessageText text, qMessageText caption, qWindow* owner = nullptr)
        : qMessage(text, caption, style, owner) {}
};

// Stop icon, Retry and Cancel: a program, document or input file could not
// be saved.
class qRCMessage : public qMessage {
public:
    static constexpr uint32_t style = qMB_ICONSTOP | qMB_RETRYCANCEL;  // 0x15
    qRCMessage(qMessageText text, qMessageText caption, qWindow* owner = nullptr)
        : qMessage(text, caption, style, owner) {}
};

// "<name> is out of range!\nShould be inside [low..high]"; the name is
// "Value" when null or empty.
class qOutRangeString : public std::string {
public:
    // Bounds as "[%ld..%ld]".
    qOutRangeString(const char* name, int32_t low, int32_t high);
    // Bounds as "[%.2f..%.2f]".
    qOutRangeString(const char* name, double low, double high);
};

// Shows the out-of-range text in a qEMessage with the caption and owner; the
// pressed button goes to `message`.
void showIntRangeWarning(qMessage& message, const char* name, qMessageText caption, int32_t low,
                         int32_t high, qWindow* owner = nullptr);
void showRealRangeWarning(qMessage& message, const char* name, qMessageText caption, double low,
                          double high, qWindow* owner = nullptr);
