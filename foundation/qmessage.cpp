/*
 * Shows message boxes through one constructor, which lifts the run scope, asks the interface
 * service and stores the pressed button. The range warnings build their text first, show it in a
 * temporary qEMessage and copy its answer into the caller's object. The bounds are only printed
 * here; the caller decides when a value lies outside them.
 */
#include "foundation/qmessage.h"

#include "foundation/qmemory.h"

#include <charconv>

qMessage::qMessage(qMessageText text, qMessageText caption, uint32_t style, qWindow* owner) {
    // A box is the window's work, also when a running program asks for it.
    qMemWindowScope window;
    result = qUI().messageBox(std::string(text.view), std::string(caption.view), style, owner);
}

namespace {

const char* const kOutOfRange = " is out of range!\nShould be inside ";

std::string rangeName(const char* name) { return (name && *name) ? std::string(name) : std::string("Value"); }

// "%.2f" in the C locale, whatever the process locale is.
std::string fixed2(double v) {
    std::string s(64, '\0');
    // A value too long for the buffer makes to_chars fail, so it is written afresh in a larger
    // one. The longest finite double needs 313 characters, so the second pass, with 512, is
    // enough.
    for (;;) {
        std::to_chars_result r = std::to_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed, 2);
        if (r.ec == std::errc()) {
            s.resize(static_cast<std::size_t>(r.ptr - s.data()));
            return s;
        }
        s.resize(s.size() * 8);
    }
}

}  // namespace

qOutRangeString::qOutRangeString(const char* name, int32_t low, int32_t high) {
    assign(rangeName(name));
    append(kOutOfRange);
    append("[").append(std::to_string(low)).append("..").append(std::to_string(high)).append("]");
}

qOutRangeString::qOutRangeString(const char* name, double low, double high) {
    assign(rangeName(name));
    append(kOutOfRange);
    append("[").append(fixed2(low)).append("..").append(fixed2(high)).append("]");
}

void showIntRangeWarning(qMessage& message, const char* name, qMessageText caption, int32_t low, int32_t high,
                         qWindow* owner) {
    qOutRangeString text(name, low, high);
    // The temporary's constructor returns with the answer; `text` outlives it, as qMessageText
    // only views the string.
    message.result = qEMessage(text, caption, owner).result;
}

void showRealRangeWarning(qMessage& message, const char* name, qMessageText caption, double low, double high,
                          qWindow* owner) {
    qOutRangeString text(name, low, high);
    message.result = qEMessage(text, caption, owner).result;
}
