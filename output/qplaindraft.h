// qPlainDraft: a program-output document that keeps plain text, one string
// per paragraph. Graphs and tables are kept as a line naming their
// variables. It stands in for the document editor wherever there is no
// window (the run-time player without documents, tests).
#pragma once

#include "output/qprogramoutput.h"

#include <string>
#include <vector>

class qPlainDraft : public qProgramOutput {
public:
    // Limits of one paragraph (bytes) and of the document (paragraphs).
    explicit qPlainDraft(std::size_t paragraphLimit = 32000, std::size_t paragraphCountLimit = 100000);

    void appendProgramText(const char* text, std::size_t length) override;
    void appendProgramGraph(qVar* const* const tables[4], const char* const* const names[4],
                            int curves) override;
    void appendProgramTable(qVar* const* const tables[2], const char* const* const names[2],
                            int columns) override;
    bool hasPendingWork() const override { return pendingWork > 0; }
    void clear() override;

    // The line that stands for a graph or a table: "[graph x,y,*,*; ...]"
    // or "[table x,y; ...]" with a line feed, naming the variables ("*" for
    // an omitted operand).
    static std::string graphLine(const char* const* const names[4], int curves);
    static std::string tableLine(const char* const* const names[2], int columns);

    // The paragraphs joined by line feeds.
    std::string text() const;
    const std::vector<std::string>& paragraphs() const { return paragraphs_; }

    // Work still queued (tests set it to make output wait); each call of
    // hasPendingWork does not change it, finishWork counts it down.
    int pendingWork = 0;
    void finishWork() { if (pendingWork > 0) --pendingWork; }
    int graphCount = 0;
    int tableCount = 0;

private:
    void addChar(char c);

    std::size_t paragraphLimit_;
    std::size_t paragraphCountLimit_;
    std::vector<std::string> paragraphs_;
};
