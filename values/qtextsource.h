// The read cursor over a program's Input text, as the input statements and
// the value kinds' text readers see it. The editor that holds the Input text
// implements it; qLineTextSource is a plain implementation over lines of text.
// Each operation scans line by line and sets the end flag at the end of text.
#pragma once

#include <string>
#include <vector>

class qTextSource {
public:
    virtual ~qTextSource() = default;
    // Skips blanks (and tabs); across line ends when acrossLines is set.
    virtual void skipBlanks(bool acrossLines) = 0;
    // Moves to the start of the next number by the rule of values/qscan.h,
    // line by line (no number starts in one line and goes on in the next).
    // 1 at a number; 0 with the end flag set at the end of text.
    virtual int skipToNumber() = 0;
    // The same, stopping only at a digit (signs and points are skipped).
    virtual int skipToDigit() = 0;
    // Reads the characters of the number at the cursor by the same rule and
    // converts them; sets the end flag when nothing was taken.
    virtual void readNumber(double* value) = 0;
    // The character at the cursor, then advances; at the end of the line it
    // gives '0' and sets the end flag.
    virtual void readChar(char* c) = 0;
    // The characters up to the next blank.
    virtual void readWord(std::string& word) = 0;
    // The rest of the current line (empty when the cursor stands at its
    // end); the cursor moves to the next line. The end flag is set only
    // when nothing was taken from a non-empty last line (the cursor stood
    // at the end of the text), and cleared otherwise.
    virtual void readRestOfLine(std::string& text) = 0;
    virtual bool atEnd() const = 0;
};

// A read cursor over a text held in memory (lines split at '\n'; a '\r'
// before the line feed is dropped), with the program editor's rules: the
// cursor may stand past the last line (line() == lineCount()), where every
// line is empty; moving it sets no flag, only a read does.
class qLineTextSource : public qTextSource {
public:
    explicit qLineTextSource(const std::string& text);
    void skipBlanks(bool acrossLines) override;
    int skipToNumber() override { return skipTo(false); }
    int skipToDigit() override { return skipTo(true); }
    void readNumber(double* value) override;
    void readChar(char* c) override;
    void readWord(std::string& word) override;
    void readRestOfLine(std::string& text) override;
    bool atEnd() const override { return end_; }

    // Moves the cursor to a line and column, both counted from 0: a line at
    // or past the last is the end of the text; a column beyond its line's
    // end is the start of the next line.
    void seek(std::size_t line, std::size_t column);
    // Column 0 of the next line (or stays past the last).
    void nextLine();
    std::size_t line() const { return line_; }
    std::size_t column() const { return col_; }
    // The lines of the text: a text that ends with a line feed has no empty
    // line after it.
    std::size_t lineCount() const { return lines_.size(); }
    std::size_t lineLength(std::size_t line) const { return line < lines_.size() ? lines_[line].size() : 0; }

private:
    class Cursor;
    int skipTo(bool digitsOnly);
    const std::string& cur() const;

    std::vector<std::string> lines_;
    std::size_t line_ = 0;
    std::size_t col_ = 0;
    bool end_ = false;
};
