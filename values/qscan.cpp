#include "values/qscan.h"

#include "values/qreadpoll.h"
#include "values/qstr.h"

namespace {

using Traits = std::istream::traits_type;

// An input stream as a scan cursor. A read the poll stopped ends as at the
// end of the stream.
class StreamCursor {
public:
    explicit StreamCursor(std::istream& in) : in_(in) {}

    int peek(int ahead) {
        if (ahead == 0) {
            if (qReadPollStop()) return qScanEnd;
            return toChar(in_.peek());
        }
        for (int k = 0; k < ahead; ++k) in_.get();
        const int c = toChar(in_.peek());
        // unget clears the end mark the peek may have set.
        for (int k = 0; k < ahead; ++k) in_.unget();
        return c;
    }
    void take() { in_.get(); }

private:
    static int toChar(Traits::int_type c) { return c == Traits::eof() ? qScanEnd : Traits::to_char_type(c) & 0xFF; }
    std::istream& in_;
};

}  // namespace

double qNumberFromText(const std::string& text) {
    double value = 0.0;
    qStrToNumber(text, value);
    return value;
}

int scanToNumber(std::istream& in) {
    StreamCursor cursor(in);
    return qScanToNumberIn(cursor);
}

int scanToDigit(std::istream& in) {
    StreamCursor cursor(in);
    return qScanToDigitIn(cursor);
}

bool scanAndReadNumber(std::istream& in, double& x) {
    StreamCursor cursor(in);
    return qScanToNumberIn(cursor) && qTakeNumberIn(cursor, x);
}
