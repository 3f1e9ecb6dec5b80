/*
 * Turns integers, characters and strings into fixed byte sequences and back, over memory in one
 * class and over a C library file in the other. The string calls are built from smaller transfers
 * that test the error word themselves, so once a length fails to go out, its text does not follow.
 * A tape has a single cursor for reading and writing, and its writers call grow when room runs
 * out.
 */
#include "foundation/qstream.h"

#include <cerrno>
#include <cstring>

#include "foundation/qmemory.h"

namespace {
// Capacity for a request of n bytes: rounded down to 64, plus 64 (always
// more than n; growth steps are exactly this, never doubling).
inline uint64_t roundedCapacity(uint64_t n) { return (n & ~uint64_t(63)) + 64; }
}  // namespace

// ---------------------------------------------------------------- qTape

qTape::qTape(uint32_t initialSize) { reset(initialSize); }

// The tape walks the caller's memory, so that memory has to outlive it. With owns_ false, the
// destructor, reset, release and grow leave the buffer alone.
qTape::qTape(const void* data, uint32_t length)
    : buffer_(static_cast<unsigned char*>(const_cast<void*>(data))),
      cursor_(buffer_),
      capacity_(length),
      position_(0),
      owns_(false) {}

qTape::~qTape() {
    if (owns_) qFree(buffer_);
}

void qTape::reset(uint32_t size) {
    if (!owns_) return;
    qFree(buffer_);
    buffer_ = cursor_ = nullptr;
    capacity_ = position_ = 0;
    if (size == 0) return;
    // 100 gives 64 + 64 = 128. The sum is kept in 64 bits because a size of 4294967232 gives 2^32,
    // which capacity_ cannot hold.
    uint64_t cap = roundedCapacity(size);
    if (cap > 0xFFFFFFFFu) { error = 1; return; }
    buffer_ = static_cast<unsigned char*>(qAlloc(cap));
    if (!buffer_) { error = 1; return; }
    cursor_ = buffer_;
    capacity_ = static_cast<uint32_t>(cap);
    error = 0;
}

unsigned char* qTape::release() {
    if (!owns_) return nullptr;
    unsigned char* b = buffer_;
    buffer_ = cursor_ = nullptr;
    capacity_ = position_ = 0;
    return b;
}

// Adds extra to the whole capacity, not to the position: capacity 64 and extra 1 give a block of
// 128. A refusal leaves the old buffer and cursor in place, and the calling writer then sets the
// error word.
bool qTape::grow(uint32_t extra) {
    if (!owns_) return false;
    if (extra > 4294967294u - capacity_) return false;
    uint64_t cap = roundedCapacity(uint64_t(capacity_) + extra);
    if (cap > 0xFFFFFFFFu) return false;
    auto* block = static_cast<unsigned char*>(qAlloc(cap));
    if (!block) return false;
    // The bytes before the cursor are carried over. An empty tape has no buffer, and memcpy must
    // not be given a null source.
    if (position_) std::memcpy(block, buffer_, position_);
    qFree(buffer_);
    buffer_ = block;
    cursor_ = block + position_;
    capacity_ = static_cast<uint32_t>(cap);
    return true;
}

qTape& qTape::writeBytes(const void* data, uint32_t n) {
    if (error || n == 0) return *this;
    if (capacity_ - position_ < n && !grow(n)) { error = 1; return *this; }
    std::memcpy(cursor_, data, n);
    cursor_ += n;
    position_ += n;
    return *this;
}

qTape& qTape::writeChar(char c) { return writeByte(static_cast<unsigned char>(c)); }

qTape& qTape::writeByte(unsigned value) {
    if (error) return *this;
    if (position_ >= capacity_ && !grow(1)) { error = 1; return *this; }
    *cursor_++ = static_cast<unsigned char>(value);
    ++position_;
    return *this;
}

qTape& qTape::writeInt16(int value) {
    if (error) return *this;
    if (capacity_ - position_ < 2 && !grow(2)) { error = 1; return *this; }
    // The low 16 bits go out, low byte first: -2 becomes FE FF.
    cursor_[0] = static_cast<unsigned char>(value & 0xFF);
    cursor_[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
    cursor_ += 2;
    position_ += 2;
    return *this;
}

qTape& qTape::writeString(std::string_view text) {
    if (error) return *this;
    if (text.size() > qMaxCountedString) { error = 1; return *this; }
    // "ab" goes out as 02 00 61 62 00. No checks are needed in between, because after a failure
    // the next calls return at once.
    writeInt16(static_cast<int>(text.size()));
    writeBytes(text.data(), static_cast<uint32_t>(text.size()));
    return writeByte(0);
}

// Stores the text and its NUL without a length, so "ab" is 61 62 00 and readString cannot read it
// back. Null is stored as a single zero byte, like an empty text.
qTape& qTape::writeCString(const char* text) {
    if (!text) return writeByte(0);
    std::size_t n = std::strlen(text) + 1;
    if (n > 0xFFFFFFFFu) { error = 1; return *this; }
    return writeBytes(text, static_cast<uint32_t>(n));
}

qTape& qTape::writeTape(const qTape& other) { return writeBytes(other.buffer_, other.position_); }

qTape& qTape::readBytes(void* data, uint32_t n) {
    if (error || n == 0) return *this;
    if (capacity_ - position_ < n) { error = 1; return *this; }
    std::memcpy(data, cursor_, n);
    cursor_ += n;
    position_ += n;
    return *this;
}

qTape& qTape::readChar(char& c) {
    if (error || position_ >= capacity_) return *this;
    c = static_cast<char>(*cursor_++);
    ++position_;
    return *this;
}

qTape& qTape::readByte(unsigned char& value) {
    if (error || position_ >= capacity_) return *this;
    value = *cursor_++;
    ++position_;
    return *this;
}

qTape& qTape::readInt16(int16_t& value) {
    unsigned char b[2];
    if (error) return *this;
    readBytes(b, 2);
    if (!error) value = static_cast<int16_t>(b[0] | (b[1] << 8));
    return *this;
}

qTape& qTape::readString(std::string& text) {
    unsigned char len[2];
    readBytes(len, 2);
    if (error) return *this;
    // l is at most 65535, so l + 1 cannot overflow. The extra byte is the stored NUL, which must
    // be consumed for the next read to start at the next field.
    uint32_t l = len[0] | (len[1] << 8);
    auto* buf = static_cast<char*>(qAlloc(l + 1));
    if (!buf) { error = 1; return *this; }
    readBytes(buf, l + 1);
    // text changes only after a complete read and takes exactly l bytes, so zero bytes inside it
    // survive.
    if (!error) {
        buf[l] = 0;
        text.assign(buf, l);
    }
    qFree(buf);
    return *this;
}

qTape& qTape::skip(uint32_t n) {
    if (capacity_ - position_ < n) {
        error = 1;
        cursor_ = buffer_ + capacity_;
        position_ = capacity_;
        return *this;
    }
    cursor_ += n;
    position_ += n;
    return *this;
}

// ---------------------------------------------------------------- qFileStream

qFileStream::qFileStream(const std::string& path, char modeLetter) { open(path, modeLetter); }

qFileStream::~qFileStream() {
    if (handle) std::fclose(handle);
}

// Call this right after the failing library call, before another one can change errno. A short
// read leaves sysError at 0, so a later failing close can still supply a reason.
void qFileStream::failWithErrno() {
    if (error == 0 || sysError == 0) sysError = errno;
    error = 1;
}

bool qFileStream::open(const std::string& path, char modeLetter) {
    if (handle) { std::fclose(handle); handle = nullptr; }
    error = 0;
    sysError = 0;
    // Stays null for an unknown letter, which tells that case from a failed fopen: there is no
    // errno to keep.
    const char* mode = nullptr;
    switch (modeLetter) {
        case 'r': mode = "rb"; break;
        case 'w': mode = "wb"; break;
        case 'u': mode = "r+b"; break;
        case 't': mode = "r"; break;   // text and binary are one on this system
        case 's': mode = "w"; break;
        default: break;
    }
    if (mode) handle = std::fopen(path.c_str(), mode);
    if (!handle) {
        if (mode) failWithErrno();
        else error = 1;
    }
    return error == 0;
}

void qFileStream::close() {
    if (!handle) return;
    // handle is cleared even when fclose fails, because the FILE may not be used after that call
    // and the destructor would close it again.
    if (std::fclose(handle) != 0) failWithErrno();
    handle = nullptr;
}

qFileStream& qFileStream::writeRaw(const void* data, std::size_t n) {
    if (error || n == 0) return *this;
    if (!handle) error = 1;
    else if (std::fwrite(data, 1, n, handle) != n) failWithErrno();
    return *this;
}

qFileStream& qFileStream::readRaw(void* data, std::size_t n) {
    if (error || n == 0) return *this;
    // Reaching the end of the file sets no errno, so a short read records error alone. The
    // destination may be partly filled by then.
    if (!handle || std::fread(data, 1, n, handle) != n) error = 1;
    return *this;
}

qFileStream& qFileStream::writeChar(char c) { return writeRaw(&c, 1); }

qFileStream& qFileStream::writeByte(unsigned value) {
    unsigned char b = static_cast<unsigned char>(value);
    return writeRaw(&b, 1);
}

qFileStream& qFileStream::writeInt16(int value) {
    unsigned char b[2] = {static_cast<unsigned char>(value & 0xFF),
                          static_cast<unsigned char>((value >> 8) & 0xFF)};
    return writeRaw(b, 2);
}

qFileStream& qFileStream::writeString(std::string_view text) {
    if (error) return *this;
    if (text.size() > qMaxCountedString) { error = 1; return *this; }
    writeInt16(static_cast<int>(text.size()));
    writeRaw(text.data(), text.size());
    return writeByte(0);
}

// Writes the counted form, unlike the tape's call of the same name; null becomes the three bytes
// of the empty string.
qFileStream& qFileStream::writeCString(const char* text) {
    return writeString(text ? std::string_view(text) : std::string_view());
}

qFileStream& qFileStream::readChar(char& c) { return readRaw(&c, 1); }
qFileStream& qFileStream::readByte(unsigned char& value) { return readRaw(&value, 1); }

qFileStream& qFileStream::readInt16(int16_t& value) {
    unsigned char b[2];
    if (error) return *this;
    readRaw(b, 2);
    if (!error) value = static_cast<int16_t>(b[0] | (b[1] << 8));
    return *this;
}

qFileStream& qFileStream::readString(std::string& text) {
    unsigned char len[2];
    readRaw(len, 2);
    if (error) return *this;
    uint32_t l = len[0] | (len[1] << 8);
    auto* buf = static_cast<char*>(qAlloc(l + 1));
    if (!buf) { error = 1; return *this; }
    readRaw(buf, l + 1);
    if (!error) {
        buf[l] = 0;
        text.assign(buf, l);
    }
    qFree(buf);
    return *this;
}
