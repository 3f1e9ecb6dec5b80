// qInputCursor: the read cursor of a program's Input text as the input
// statements use it: the value readers' text source plus the positioning
// the statements do themselves. The program editor implements it over its
// line store; qLineInputCursor is a plain implementation over a text.
#pragma once

#include "values/qtextsource.h"

#include <string>

class qInputCursor : public qTextSource {
public:
    // Moves to a line and column, both counted from 0; clamped to the text.
    virtual void seekRead(long line, long column) = 0;
    // Moves to the start of the next line (past the last line: at the end).
    virtual void nextReadLine() = 0;
    virtual long cursorLine() const = 0;
    virtual long cursorColumn() const = 0;
    virtual long lineCount() const = 0;
    virtual long lineLength(long line) const = 0;
};

class qLineInputCursor : public qInputCursor {
public:
    explicit qLineInputCursor(const std::string& text);

    void skipBlanks(bool acrossLines) override { src_.skipBlanks(acrossLines); }
    int skipToNumber() override { return src_.skipToNumber(); }
    int skipToDigit() override { return src_.skipToDigit(); }
    void readNumber(double* value) override { src_.readNumber(value); }
    void readChar(char* c) override { src_.readChar(c); }
    void readWord(std::string& word) override { src_.readWord(word); }
    void readRestOfLine(std::string& text) override { src_.readRestOfLine(text); }
    bool atEnd() const override { return src_.atEnd(); }

    void seekRead(long line, long column) override;
    void nextReadLine() override;
    long cursorLine() const override;
    long cursorColumn() const override { return static_cast<long>(src_.column()); }
    long lineCount() const override { return static_cast<long>(src_.lineCount()); }
    long lineLength(long line) const override;

private:
    qLineTextSource src_;
};
