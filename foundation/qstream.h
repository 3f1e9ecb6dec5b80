// The two byte streams through which every record of the system is stored:
// qFileStream over a C library file and qTape over a memory buffer.
//
// Both follow one discipline: a sticky error word. The first failed transfer
// sets it; every later call on the stream does nothing; the caller issues a
// whole sequence of reads or writes and tests the word once at the end.
// Every call returns the stream, so calls chain.
//
// Byte forms (shared by every file and clipboard format, so they are exact):
// integers little-endian in their machine width; a counted string is a u16
// length L, the L bytes and a NUL (L + 3 bytes; the empty string is 00 00 00).
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

static_assert(std::endian::native == std::endian::little,
              "stored byte forms are the machine's little-endian ones");

// Longest text the counted-string form can hold. Longer texts are refused
// with the error word: storing the low 16 bits of the length would write a
// record that reads back as something else.
inline constexpr std::size_t qMaxCountedString = 0xFFFF;

class qStream {
public:
    int32_t error = 0;  // 0 good, 1 failed
    bool good() const { return error == 0; }
    bool failed() const { return error != 0; }
};

class qTape : public qStream {
public:
    // An owned tape: allocates (initialSize rounded down to 64) + 64 bytes,
    // or nothing when initialSize is 0.
    explicit qTape(uint32_t initialSize = 0);
    // A borrowed tape reading `length` bytes of someone else's buffer.
    qTape(const void* data, uint32_t length);
    ~qTape();
    qTape(const qTape&) = delete;
    qTape& operator=(const qTape&) = delete;

    // Owned tapes only: frees the buffer and, when size is non-zero, allocates
    // a fresh one as the constructor does (error word 1 if that fails, else 0).
    void reset(uint32_t size);

    qTape& writeBytes(const void* data, uint32_t n);
    qTape& writeChar(char c);
    qTape& writeByte(unsigned value);
    qTape& writeInt16(int value);
    qTape& writeString(std::string_view text);
    qTape& writeCString(const char* text);
    qTape& writeTape(const qTape& other);

    qTape& readBytes(void* data, uint32_t n);
    qTape& readChar(char& c);
    qTape& readByte(unsigned char& value);
    qTape& readInt16(int16_t& value);
    qTape& readString(std::string& text);
    qTape& skip(uint32_t n);

    // Raw machine form of a trivially copyable field (integers, floats, doubles).
    template <class T> qTape& writeRaw(const T& v) { return writeBytes(&v, sizeof(T)); }
    template <class T> qTape& readRaw(T& v) { return readBytes(&v, sizeof(T)); }

    const unsigned char* buffer() const { return buffer_; }
    unsigned char* data() { return buffer_; }
    uint32_t position() const { return position_; }
    uint32_t capacity() const { return capacity_; }
    uint32_t remaining() const { return capacity_ - position_; }
    bool ownsBuffer() const { return owns_; }
    // Hands the owned buffer over to the caller (who frees it with qFree);
    // the tape is left empty.
    unsigned char* release();

private:
    bool grow(uint32_t extra);

    unsigned char* buffer_ = nullptr;
    unsigned char* cursor_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t position_ = 0;
    bool owns_ = true;
};

class qFileStream {
public:
    int32_t error = 1;     // 0 good, 1 failed
    int sysError = 0;      // errno of the first system call that failed on it
    std::FILE* handle = nullptr;

    qFileStream() = default;
    // Mode letters: 'r' read binary, 'w' create binary, 'u' update binary,
    // 't' read text, 's' create text. Any other letter, or a failed open,
    // sets the error word and leaves no file open.
    qFileStream(const std::string& path, char modeLetter);
    // Closes a file still open (a stream never leaks its handle).
    ~qFileStream();
    qFileStream(const qFileStream&) = delete;
    qFileStream& operator=(const qFileStream&) = delete;

    bool open(const std::string& path, char modeLetter);
    // Closes the file; a failing close (unwritten data) sets the error word.
    void close();
    bool good() const { return error == 0; }
    bool failed() const { return error != 0; }
    bool isOpen() const { return handle != nullptr; }
    // Sets the error word and keeps errno as the reason, unless an earlier
    // failure already gave one.
    void failWithErrno();

    qFileStream& writeChar(char c);
    qFileStream& writeByte(unsigned value);
    qFileStream& writeInt16(int value);
    qFileStream& writeString(std::string_view text);
    qFileStream& writeCString(const char* text);
    qFileStream& writeRaw(const void* data, std::size_t n);

    qFileStream& readChar(char& c);
    qFileStream& readByte(unsigned char& value);
    qFileStream& readInt16(int16_t& value);
    qFileStream& readString(std::string& text);
    qFileStream& readRaw(void* data, std::size_t n);

    template <class T> qFileStream& writeValue(const T& v) { return writeRaw(&v, sizeof(T)); }
    template <class T> qFileStream& readValue(T& v) { return readRaw(&v, sizeof(T)); }
};
