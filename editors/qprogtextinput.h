// The program editor's text as the Input text of a running program: the
// interpreter's read cursor over the text model's own (qProgText's, or the
// input-file editor's). Header-only, so the
// editors library takes no link dependency on the interpreter.
#pragma once

#include "editors/qprogtext.h"
#include "interp/qinputcursor.h"

template <class Text>
class qProgModelInput : public qInputCursor {
public:
    explicit qProgModelInput(Text& text) : text_(text) {}

    void skipBlanks(bool acrossLines) override { text_.skipBlanks(acrossLines); }
    int skipToNumber() override { return text_.skipToNumber(); }
    int skipToDigit() override { return text_.skipToDigit(); }
    void readNumber(double* value) override { text_.readNumber(*value); }
    void readChar(char* c) override { text_.readChar(*c); }
    void readWord(std::string& word) override { text_.readWord(word); }
    void readRestOfLine(std::string& rest) override { text_.readRestOfLine(rest); }
    bool atEnd() const override { return text_.atEnd(); }

    void seekRead(long line, long column) override {
        text_.seekRead(static_cast<int>(line), static_cast<int>(column));
    }
    void nextReadLine() override { text_.nextReadLine(); }
    long cursorLine() const override { return text_.currentLine(); }
    long cursorColumn() const override { return text_.currentColumn(); }
    long lineCount() const override { return text_.lineCount(); }
    long lineLength(long line) const override {
        return line == cursorLine() ? text_.currentLineLength() : text_.lineLength(static_cast<int>(line));
    }

private:
    Text& text_;
};

using qProgTextInput = qProgModelInput<qProgText>;
