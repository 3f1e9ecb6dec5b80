// What a pass of the compiler leaves for the passes after it, and the
// messages of a pass held back until it is known whether they count.
//
// An inference pass that changes nothing is followed by the last pass over
// the same tables, so the compiler runs the last pass in its place
// (compileModule). The checks of the last pass only read the tables the
// inference builds: what they write is their own marks on the symbols'
// states (so that a variable is reported once), which the symbols keep
// apart (qSymbol::inferredState), and the binding of a name's token to its
// symbol, which the inference makes alike. So that pass changes the
// tables exactly as the inference pass would have. When it left them as
// it found them and asked for no other pass, it was the last pass; else it
// was the inference pass, and only the inference's messages count. The
// digest below tells whether the tables were left as they were found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/qcompilemessages.h"

class qParser;

// A digest of every table a pass reads that an earlier pass may have
// written, as the inference left it: the functions with their counts,
// argument types, names, variables (their inferred states), labels and DLL
// declarations, the literal pool, the named constants, the DLL names, the
// reroutings and the parser's counters and grammar stacks. Equal digests
// mean equal tables (up to a 64-bit hash).
std::uint64_t passStateDigest(const qParser& parser);

// Every symbol of the tables back to the state the inference left it in:
// the marks of the checks of a last pass that turned out to be the
// inference pass are dropped.
void dropCheckMarks(qParser& parser);

// A sink that keeps the messages of a pass in order, each marked with
// whether a check of the last pass reported it, and hands them on later.
class qHeldMessages : public qCompileMessageSink {
public:
    explicit qHeldMessages(const qParser& parser) : parser_(parser) {}

    void addError(int textLine, int shownLine, int code, const qModule* module) override;
    void addWarning(int textLine, int shownLine, int code, const qModule* module) override;
    void addNotice(int textLine, int shownLine, int code, const qModule* module) override;
    qCompileMessageSink& appendText(const char* text) override;
    qCompileMessageSink& appendChar(char c) override;
    qCompileMessageSink& appendLong(long value) override;

    struct Counts {
        int errors = 0;
        int warnings = 0;
        int notices = 0;
    };
    // Hands the held messages on in order; when checks is false only those
    // reported outside the last pass's checks, and the errors that end a
    // compilation wherever they come from. What was handed on, counted.
    Counts forward(qCompileMessageSink& to, bool checks) const;

private:
    struct Item {
        enum Kind : std::uint8_t { Error, Warning, Notice, Text, Char, Long } kind;
        bool check = false;  // a message reported by a check of the last pass
        int textLine = 0;
        int shownLine = 0;
        int code = 0;
        const qModule* module = nullptr;
        long number = 0;
        std::string text;
    };
    void add(Item::Kind kind, int textLine, int shownLine, int code, const qModule* module);

    const qParser& parser_;
    std::vector<Item> items_;
};
