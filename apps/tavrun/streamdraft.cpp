// tavrun's Draft as a checked output stream (see streamdraft.h), in UTF-8.
// Graphs and tables are written as the line the plain Draft keeps for them.
#include "apps/tavrun/streamdraft.h"

#include "output/qplaindraft.h"
#include "platform/qwin1252.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

qStreamDraft::~qStreamDraft() {
    if (!flusher_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(flusherMutex_);
        flusherStop_ = true;
    }
    flusherWake_.notify_one();
    flusher_.join();
}

void qStreamDraft::flushEvery(std::chrono::milliseconds period) {
    if (flusher_.joinable()) return;
    flusher_ = std::thread([this, period] {
        std::unique_lock<std::mutex> lock(flusherMutex_);
        while (!flusherWake_.wait_for(lock, period, [this] { return flusherStop_; })) {
            // Taken before the flush: a write after it is flushed next time.
            if (!unflushed_.exchange(false)) continue;
            if (std::fflush(out_) != 0 || std::ferror(out_)) {
                flusherFailed_ = true;
                return;
            }
        }
    });
}

void qStreamDraft::takeFlusherFailure() {
    if (!failed_ && flusherFailed_.load()) {
        failed_ = true;
        outputError = 1;
    }
}

void qStreamDraft::write(const char* bytes, std::size_t length) {
    takeFlusherFailure();
    if (failed_ || length == 0) return;
    // The program's text is 1252; a terminal, a pipe or a file here takes
    // UTF-8. Text of plain ASCII goes out as it is.
    const std::string_view text(bytes, length);
    std::string utf8;
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        utf8 = qCp1252ToUtf8(text);
        bytes = utf8.data();
        length = utf8.size();
    }
    if (std::fwrite(bytes, 1, length, out_) != length || std::ferror(out_)) {
        failed_ = true;
        outputError = 1;
    }
    unflushed_.store(true, std::memory_order_relaxed);
}

void qStreamDraft::appendProgramText(const char* text, std::size_t length) {
    if (length == 0) return;
    // A line break inside a paragraph (13, as after each row of a matrix)
    // ends the line here: a terminal would take a carriage return back to
    // the start of the line and write the next row over this one. The end
    // of a paragraph right after a line break adds no second line end.
    const char* p = text;
    const char* end = text + length;
    if (brokenLine_ && *p == '\n') ++p;
    brokenLine_ = false;
    while (p < end) {
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', std::size_t(end - p)));
        write(p, std::size_t((cr ? cr : end) - p));
        if (!cr) break;
        write("\n", 1);
        p = cr + 1;
        if (p == end) brokenLine_ = true;
        else if (*p == '\n') ++p;
    }
    lineOpen_ = text[length - 1] != '\n' && text[length - 1] != '\r';
}

void qStreamDraft::appendProgramGraph(qVar* const* const*, const char* const* const names[4], int curves) {
    const std::string line = qPlainDraft::graphLine(names, curves);
    appendProgramText(line.data(), line.size());
}

void qStreamDraft::appendProgramTable(qVar* const* const*, const char* const* const names[2], int columns) {
    const std::string line = qPlainDraft::tableLine(names, columns);
    appendProgramText(line.data(), line.size());
}

void qStreamDraft::clear() {
    if (lineOpen_) {
        write("\n", 1);
        lineOpen_ = false;
    }
    brokenLine_ = false;
}

bool qStreamDraft::flush() {
    takeFlusherFailure();
    unflushed_.store(false, std::memory_order_relaxed);
    if (!failed_ && (std::fflush(out_) != 0 || std::ferror(out_))) {
        failed_ = true;
        outputError = 1;
    }
    return !failed_;
}

bool qStreamDraft::finish() {
    clear();
    return flush();
}
