#include "values/qscan.h"

#include "values/qreadpoll.h"

namespace {

using Traits = std::istream::traits_type;

bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isWordChar(int c) { return isLetter(c) || isDigit(c); }
bool isSign(int c) { return c == '+' || c == '-'; }

// Takes the letter at the front and the word characters after it. On return
// the stream stands at the character that ended the word (not yet taken).
// False when the stream ends inside the word.
bool skipWordBody(std::istream& in) {
    in.get();
    for (;;) {
        if (qReadPollStop()) return false;
        int c = in.peek();
        if (c == Traits::eof()) return false;
        if (!isWordChar(c)) return true;
        in.get();
    }
}

// The stream stands at a sign or point c. Answers true, with the stream back
// at c, when c starts a number; otherwise takes c and answers false.
bool startsNumber(std::istream& in, int c) {
    in.get();
    int next = in.peek();
    if (isDigit(next)) {
        in.unget();
        return true;
    }
    if (isSign(c) && next == '.') {
        in.get();
        int after = in.peek();
        in.unget();  // back to the point
        if (isDigit(after)) {
            in.unget();  // back to the sign
            return true;
        }
    }
    // next == eof leaves eofbit set by peek; the caller's own peek sees it.
    return false;
}

}  // namespace

int scanToNumber(std::istream& in) {
    for (;;) {
        if (qReadPollStop()) return 0;
        int c = in.peek();
        if (c == Traits::eof()) return 0;
        if (isLetter(c)) {
            if (!skipWordBody(in)) return 0;
            // A sign right after a word may start a number (x-5); any other
            // end of the word goes with it.
            if (!isSign(in.peek())) in.get();
            continue;
        }
        if (isDigit(c)) return 1;
        if (isSign(c) || c == '.') {
            if (startsNumber(in, c)) return 1;
            if (!in.good() && !in.eof()) return 0;
            continue;
        }
        in.get();
    }
}

int scanToDigit(std::istream& in) {
    for (;;) {
        if (qReadPollStop()) return 0;
        int c = in.peek();
        if (c == Traits::eof()) return 0;
        if (isLetter(c)) {
            if (!skipWordBody(in)) return 0;
            in.get();
            continue;
        }
        if (isDigit(c)) return 1;
        in.get();
    }
}
