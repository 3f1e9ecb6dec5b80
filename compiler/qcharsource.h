// What the lexer reads a module through. The compiler never sees the
// program editor itself: the editor's text model implements this interface
// (editors/), and tests can feed plain strings.
#pragma once

#include <string>

class qCharSource {
public:
    virtual ~qCharSource() = default;

    // The next character of the module as an int 0..255: the text of a line
    // without comments, 10 at the end of every line (once also for each line
    // of a disabled block), 20 before the first character of a block's first
    // line, 21 after the last character of a block's last line (before its
    // 10), and 0 after the last line and on every later call.
    virtual int nextSourceChar() = 0;

    // Up to `capacity` (> 0) next characters into `out`, the same as that
    // many calls of nextSourceChar would give, ending after the first 0;
    // returns how many were written. The lexer reads through this, one
    // call per run of characters instead of one per character.
    virtual int nextSourceChars(unsigned char* out, int capacity)
    {
        int n = 0;
        while (n < capacity) {
            const int c = nextSourceChar();
            out[n++] = static_cast<unsigned char>(c < 0 ? 0 : c);
            if (c <= 0)
                break;
        }
        return n;
    }

    // Restarts the source at the module's first line (every parser pass).
    virtual void rewindSource() = 0;

    // The 0-based row at which a 0-based text line is shown; a line hidden in
    // a folded block gives the row of the block's header. Without folds the
    // line itself.
    virtual int textLineToViewLine(int textLine) const { return textLine; }
};

// A source that hands out the bytes of a string exactly as they stand and
// then 0 for ever: the string must already hold the line ends (10) and any
// block codes (20, 21) the caller wants the lexer to see.
class qStringCharSource : public qCharSource {
public:
    explicit qStringCharSource(std::string text) : text_(std::move(text)) {}

    int nextSourceChar() final
    {
        if (pos_ >= text_.size())
            return 0;
        return static_cast<unsigned char>(text_[pos_++]);
    }
    int nextSourceChars(unsigned char* out, int capacity) override
    {
        int n = 0;
        while (n < capacity) {
            const int c = nextSourceChar();
            out[n++] = static_cast<unsigned char>(c);
            if (c == 0)
                break;
        }
        return n;
    }
    void rewindSource() override { pos_ = 0; }

private:
    std::string text_;
    std::size_t pos_ = 0;
};
