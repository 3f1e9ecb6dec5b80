// The text output stream the RTF writers write to: characters, strings and
// signed decimal numbers, the count of characters written so far (the
// writers break their lines by it) and a good state. It writes either into a
// C file through its own buffer or into a string (tests, clipboard).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

class qRtfOut {
public:
    // Output into a string owned by the stream (see text()).
    qRtfOut();
    // Output into an open C file; the stream does not close it.
    explicit qRtfOut(std::FILE* file);
    ~qRtfOut();
    qRtfOut(const qRtfOut&) = delete;
    qRtfOut& operator=(const qRtfOut&) = delete;

    qRtfOut& put(char c) {
        if (used_ == sizeof buf_) drain();
        buf_[used_++] = c;
        return *this;
    }
    qRtfOut& write(std::string_view s) {
        if (s.size() <= sizeof buf_ - used_) {
            std::memcpy(buf_ + used_, s.data(), s.size());
            used_ += s.size();
            return *this;
        }
        return writeLong(s);
    }
    qRtfOut& writeInt(long long v);
    qRtfOut& writeUInt(unsigned long long v);

    // Characters written since the stream was made.
    int64_t position() const { return flushed_ + int64_t(used_); }
    // Hands buffered characters to the file (or the string); false once a
    // file write failed.
    bool flush();
    bool good() const { return !failed_; }

    // The text written to a string stream (flushes first).
    const std::string& text();

private:
    void drain();
    qRtfOut& writeLong(std::string_view s);

    std::FILE* file_ = nullptr;
    std::string text_;
    int64_t flushed_ = 0;
    bool failed_ = false;
    std::size_t used_ = 0;
    char buf_[8192];
};
