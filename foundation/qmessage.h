// Message boxes. Each object shows a modal box in its constructor, through
// the user-interface service, and keeps the button the user pressed. The
// caption is the caller's (most often the product word "Tavoret"); a null
// owner means the application's main frame. Every kind can also hand the
// pressed button to a result word of the caller's.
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
    // The same, also storing the pressed button in `answer`.
    qMessage(int32_t& answer, qMessageText text, qMessageText caption, uint32_t style, qWindow* owner = nullptr)
        : qMessage(text, caption, style, owner) {
        answer = result;
    }
    // A message not yet shown (result 0), for the range warnings to answer in.
    qMessage() = default;

    bool yes() const { return result == qIDYES; }
    bool no() const { return result == qIDNO; }
    bool ok() const { return result == qIDOK; }
    bool cancelled() const { return result == qIDCANCEL; }
};

// The message kinds differ only by their style; each shows its box when made.
template <uint32_t Style>
class qStyledMessage : public qMessage {
public:
    static constexpr uint32_t style = Style;
    qStyledMessage(qMessageText text, qMessageText caption, qWindow* owner = nullptr)
        : qMessage(text, caption, style, owner) {}
    qStyledMessage(int32_t& answer, qMessageText text, qMessageText caption, qWindow* owner = nullptr)
        : qMessage(answer, text, caption, style, owner) {}
};

using qIMessage = qStyledMessage<qMB_ICONINFORMATION | qMB_OK>;         // 0x40 information
using qEMessage = qStyledMessage<qMB_ICONEXCLAMATION | qMB_OK>;         // 0x30 exclamation
using qHMessage = qStyledMessage<qMB_ICONSTOP | qMB_OK>;                // 0x10 stop
using qYNMessage = qStyledMessage<qMB_ICONQUESTION | qMB_YESNO>;        // 0x24 Yes, No
using qYNCMessage = qStyledMessage<qMB_ICONQUESTION | qMB_YESNOCANCEL>;  // 0x23 Yes, No, Cancel
using qOKCMessage = qStyledMessage<qMB_ICONQUESTION | qMB_OKCANCEL>;    // 0x21 OK, Cancel
// Stop icon, Retry and Cancel: a program, document or input file could not
// be saved.
using qRCMessage = qStyledMessage<qMB_ICONSTOP | qMB_RETRYCANCEL>;      // 0x15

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
