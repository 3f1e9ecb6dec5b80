// The Draft of a tavrun run: program output written to a stream as it
// comes, one paragraph a line, and a line more for each line break inside
// a paragraph (13, as after the rows of a matrix), its 1252 text as UTF-8.
// Nothing written is kept, so a batch job may print without limit (the
// limits of a Draft belong to the window's document). Every write and
// flush is checked: a stream that refuses bytes (a full disk, a closed
// standard output) raises the output-error flag, which the run turns into
// error 23 "Output error".
//
// A file or pipe is block-buffered: besides the flushes of the run (after
// every slice, at REFRESH, at the end) a thread of its own hands what
// waited to the system after a fixed period, so that output is seen while
// one long statement or library call runs and survives a crash in it. The
// stream's own lock keeps its writes and that flush apart.
#pragma once

#include "output/qprogramoutput.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

class qStreamDraft : public qProgramOutput {
public:
    explicit qStreamDraft(std::FILE* out) : out_(out) {}
    ~qStreamDraft() override;
    qStreamDraft(const qStreamDraft&) = delete;
    qStreamDraft& operator=(const qStreamDraft&) = delete;

    // Flushes whatever has been written and not flushed every `period`
    // from now on, until the draft is destroyed.
    void flushEvery(std::chrono::milliseconds period);

    void appendProgramText(const char* text, std::size_t length) override;
    void appendProgramGraph(qVar* const* const tables[4], const char* const* const names[4],
                            int curves) override;
    void appendProgramTable(qVar* const* const tables[2], const char* const* const names[2],
                            int columns) override;
    bool hasPendingWork() const override { return false; }
    // What the program asks to be seen now (before a command of SYSTEM
    // writes to the same terminal, before a prompt).
    void updateNow() override { flush(); }
    // What was output before the clearing has been seen; it stays written,
    // and an unfinished paragraph ends there.
    void clear() override;

    // Hands what is buffered to the system; false (and the flag raised)
    // when the stream failed at any time.
    bool flush();
    // At the end of the run: an unfinished last paragraph counts as a line.
    bool finish();
    // True once a write or flush failed.
    bool failed() const { return failed_; }

private:
    void write(const char* bytes, std::size_t length);
    // A failed flush of the thread becomes the draft's failure.
    void takeFlusherFailure();

    std::FILE* out_;
    bool failed_ = false;
    bool lineOpen_ = false;  // the current paragraph has text not yet ended
    bool brokenLine_ = false;  // the last byte written was a line break (13)

    std::atomic<bool> unflushed_{false};      // written since the last flush
    std::atomic<bool> flusherFailed_{false};  // a flush of the thread failed
    std::thread flusher_;
    std::mutex flusherMutex_;
    std::condition_variable flusherWake_;
    bool flusherStop_ = false;
};
