/*
 * Collects output in a fixed buffer and passes it on, through drain, to a C file or to the string
 * text_. A failed file write sets failed_ for good: later file data is dropped, yet flushed_ still
 * grows, so position counts the characters accepted and not those that reached the file.
 */
#include "docmodel/qrtfout.h"

#include <charconv>
#include <cstring>

qRtfOut::qRtfOut() = default;

qRtfOut::qRtfOut(std::FILE* file) : file_(file) {}

qRtfOut::~qRtfOut() { flush(); }

void qRtfOut::drain() {
    if (used_ == 0) return;
    if (file_) {
        if (!failed_ && std::fwrite(buf_, 1, used_, file_) != used_) failed_ = true;
    } else {
        text_.append(buf_, used_);
    }
    flushed_ += int64_t(used_);
    used_ = 0;
}

bool qRtfOut::flush() {
    drain();
    if (file_ && !failed_ && std::fflush(file_) != 0) failed_ = true;
    return !failed_;
}

qRtfOut& qRtfOut::writeLong(std::string_view s) {
    // What is already buffered goes out first, so that s follows it. A string of 8192 characters
    // or more then bypasses the buffer, and a shorter one fits the emptied buffer whole.
    drain();
    if (s.size() >= sizeof buf_) {
        if (file_) {
            if (!failed_ && std::fwrite(s.data(), 1, s.size(), file_) != s.size()) failed_ = true;
        } else {
            text_.append(s);
        }
        flushed_ += int64_t(s.size());
        return *this;
    }
    std::memcpy(buf_, s.data(), s.size());
    used_ = s.size();
    return *this;
}

qRtfOut& qRtfOut::writeInt(long long v) {
    char tmp[24];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    return write(std::string_view(tmp, std::size_t(r.ptr - tmp)));
}

qRtfOut& qRtfOut::writeUInt(unsigned long long v) {
    char tmp[24];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    return write(std::string_view(tmp, std::size_t(r.ptr - tmp)));
}

const std::string& qRtfOut::text() {
    drain();
    return text_;
}
