/*
 * Pins down the byte layout and error behaviour of the memory tape and the file stream, plus the
 * allocator's injected failures. Most tests write a chain of values, compare the raw bytes, then
 * read them back through a second tape or stream over the same data. The state that links the
 * calls is the public error word: once it is 1, later reads leave their targets alone and later
 * writes add nothing. File streams must be closed, or go out of scope, before another stream reads
 * the same path.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/qmemory.h"
#include "foundation/qstream.h"
#include "tests/common/tavtest.h"

namespace {

// Copies only up to the write position, since the capacity is rounded up and the bytes past the
// position were never written. Use it on a tape that was just written, not one being read.
std::vector<unsigned char> bytesOf(const qTape& t) {
    return std::vector<unsigned char>(t.buffer(), t.buffer() + t.position());
}

TEST(Tape, CapacityStepsOf64) {
    struct Case { uint32_t initial, capacity; };
    // A nonzero initial size gets the next multiple of 64 above it, so 63 gives 64 but 64 already
    // gives 128. Zero stays at 0.
    for (Case c : {Case{63, 64}, Case{64, 128}, Case{100, 128}, Case{0, 0}, Case{1, 64}}) {
        qTape t(c.initial);
        EXPECT_EQ(t.capacity(), c.capacity) << "initial " << c.initial;
        EXPECT_EQ(t.error, 0);
    }
    qTape t(0);
    std::vector<char> hundred(100, 'x');
    t.writeBytes(hundred.data(), 100);
    EXPECT_EQ(t.capacity(), 128u);
    // Growth is by exactly what is needed, rounded to 64: no doubling.
    t.writeBytes(hundred.data(), 100);
    // 100 + 100 = 200 bytes round up to 256, and the 201st byte then fits without growth.
    EXPECT_EQ(t.capacity(), 256u);
    t.writeByte(1);
    EXPECT_EQ(t.capacity(), 256u);
}

TEST(Tape, CountedStringForms) {
    qTape t(0);
    t.writeString("").writeString("AB").writeString("hello");
    // Each string is a 16-bit count, low byte first, then the characters and a 0 that the count
    // leaves out. The empty string therefore takes three bytes and "AB" five.
    std::vector<unsigned char> expect = {0, 0, 0, 2, 0, 'A', 'B', 0,
                                         5, 0, 'h', 'e', 'l', 'l', 'o', 0};
    EXPECT_EQ(bytesOf(t), expect);

    qTape r(t.buffer(), t.position());
    std::string a = "junk", b, c;
    r.readString(a).readString(b).readString(c);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(a, "");
    EXPECT_EQ(b, "AB");
    EXPECT_EQ(c, "hello");
}

TEST(Tape, Int16CStringAndTape) {
    qTape t(0);
    t.writeInt16(0x1234).writeInt16(-2).writeCString("ok").writeCString(nullptr);
    // -2 is 0xFFFE, stored as FE FF. A C string on a tape has no count, and a null one leaves just
    // its closing 0.
    std::vector<unsigned char> expect = {0x34, 0x12, 0xFE, 0xFF, 'o', 'k', 0, 0};
    EXPECT_EQ(bytesOf(t), expect);
    qTape u(0);
    u.writeChar('z').writeTape(t);
    // The appended tape adds its 8 written bytes with no length in front: 1 + 8 = 9.
    EXPECT_EQ(u.position(), 9u);
    EXPECT_EQ(u.buffer()[0], 'z');
    EXPECT_EQ(u.buffer()[1], 0x34);
    qTape r(t.buffer(), t.position());
    int16_t a = 0, b = 0;
    r.readInt16(a).readInt16(b);
    EXPECT_EQ(a, 0x1234);
    EXPECT_EQ(b, -2);
}

TEST(Tape, BorrowedTapeBounds) {
    unsigned char data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    {
        qTape r(data, 10);
        unsigned char out[12] = {};
        r.readBytes(out, 12);
        EXPECT_EQ(r.error, 1);
        EXPECT_EQ(out[0], 0) << "a failed read copies nothing";
        EXPECT_EQ(r.position(), 0u);
    }
    {
        qTape r(data, 10);
        unsigned char out[10];
        r.readBytes(out, 10);
        char c = 'q';
        r.readChar(c);
        EXPECT_EQ(c, 'q');
        EXPECT_EQ(r.error, 0) << "reading a char at the end is not an error";
    }
    {
        qTape r(data, 10);
        r.skip(12);
        EXPECT_EQ(r.error, 1);
        // A skip too far stops at the end as well as setting the error, whereas the failed read
        // above left the position at 0.
        EXPECT_EQ(r.position(), 10u);
    }
    {
        qTape w(data, 10);
        unsigned char eleven[11] = {};
        w.writeBytes(eleven, 11);
        EXPECT_EQ(w.error, 1) << "a borrowed tape never grows";
        EXPECT_EQ(data[0], 1);
    }
}

TEST(Tape, ErrorWordIsSticky) {
    unsigned char data[4] = {9, 9, 9, 9};
    qTape r(data, 4);
    uint64_t big;
    r.readRaw(big);
    ASSERT_EQ(r.error, 1);
    unsigned char b = 0;
    char c = 0;
    std::string s = "kept";
    // The data holds only 9s, so a read that ignored the error word would show up in b or c.
    r.readByte(b).readChar(c).readString(s);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(s, "kept");

    qTape w(0);
    w.error = 1;
    w.writeString("x").writeByte(3).writeInt16(4);
    EXPECT_EQ(w.position(), 0u);
}

TEST(Tape, ResetAndAllocationFailure) {
    qTape t(10);
    t.writeString("abc");
    t.reset(0);
    EXPECT_EQ(t.capacity(), 0u);
    EXPECT_EQ(t.position(), 0u);
    {
        qMemFailureScope fail(0);
        t.reset(10);
        EXPECT_EQ(t.error, 1);
    }
    // A successful reset also clears the error left by the failed one.
    t.reset(10);
    EXPECT_EQ(t.error, 0);
    {
        qMemFailureScope fail(0);
        std::vector<char> big(200, 'a');
        t.writeBytes(big.data(), 200);
        EXPECT_EQ(t.error, 1);
        EXPECT_EQ(t.position(), 0u);
    }
}

TEST(Tape, OverlongStringIsRefused) {
    qTape t(0);
    t.writeString(std::string(70000, 'a'));
    EXPECT_EQ(t.error, 1);
    EXPECT_EQ(t.position(), 0u);
    qTape u(0);
    u.writeString(std::string(65535, 'a'));
    EXPECT_EQ(u.error, 0);
    // 65535 is the largest count 16 bits hold: 2 + 65535 + 1 = 65538 bytes.
    EXPECT_EQ(u.position(), 65538u);
}

TEST(FileStream, ModesAndBytes) {
    std::string path = tavTmpPath("stream.bin");
    {
        qFileStream f(path, 'w');
        ASSERT_EQ(f.error, 0);
        double one = 1.0;
        f.writeString("").writeString("AB").writeChar('x').writeByte(0x1FF).writeInt16(0x0102)
            .writeCString(nullptr).writeValue(one);
        EXPECT_EQ(f.error, 0);
        f.close();
        EXPECT_EQ(f.error, 0);
    }
    // 0x1FF is cut to its low byte, FF. Unlike on a tape, the null C string is written as an empty
    // counted string, three zeros, which is why readString can take it back below. The last eight
    // bytes are the double 1.0.
    std::vector<unsigned char> expect = {0, 0, 0, 2, 0, 'A', 'B', 0, 'x', 0xFF, 2, 1, 0, 0, 0,
                                         0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(tavFileBytes<std::vector<unsigned char>>(path), expect);

    qFileStream f(path, 'r');
    std::string a = "z", b;
    char x = 0;
    unsigned char ff = 0;
    int16_t i = 0;
    std::string empty = "z";
    double d = 0;
    f.readString(a).readString(b).readChar(x).readByte(ff).readInt16(i).readString(empty).readValue(d);
    EXPECT_EQ(f.error, 0);
    EXPECT_EQ(a, "");
    EXPECT_EQ(b, "AB");
    EXPECT_EQ(x, 'x');
    EXPECT_EQ(ff, 0xFF);
    EXPECT_EQ(i, 0x0102);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(d, 1.0);
    unsigned char past = 7;
    f.readByte(past);
    EXPECT_EQ(f.error, 1) << "a short read sets the error word";
    EXPECT_EQ(past, 7);
}

TEST(FileStream, BadModeAndMissingFile) {
    qFileStream bad(tavTmpPath("never.bin"), 'x');
    EXPECT_EQ(bad.error, 1);
    EXPECT_EQ(bad.handle, nullptr);
    qFileStream missing(tavTmpPath("does/not/exist.bin"), 'r');
    EXPECT_EQ(missing.error, 1);
    EXPECT_EQ(missing.handle, nullptr);
    missing.writeString("ignored");
    EXPECT_EQ(missing.error, 1);
}

TEST(FileStream, UpdateInPlaceAndTextModes) {
    std::string path = tavTmpPath("update.bin");
    { qFileStream f(path, 'w'); f.writeString("abcd"); }
    {
        qFileStream f(path, 'u');
        ASSERT_EQ(f.error, 0);
        // Offset 2 is just past the count, so 'Z' replaces the 'a' and the rest of the file must
        // survive the opening.
        std::fseek(f.handle, 2, SEEK_SET);
        f.writeChar('Z');
    }
    qFileStream r(path, 'r');
    std::string s;
    r.readString(s);
    EXPECT_EQ(s, "Zbcd");

    std::string text = tavTmpPath("t.txt");
    { qFileStream f(text, 's'); std::fputs("line\n", f.handle); }
    qFileStream t(text, 't');
    ASSERT_EQ(t.error, 0);
    char buf[8] = {};
    t.readRaw(buf, 5);
    EXPECT_STREQ(buf, "line\n");
}

TEST(FileStream, OverlongStringIsRefused) {
    qFileStream f(tavTmpPath("long.bin"), 'w');
    f.writeString(std::string(65536, 'b'));
    EXPECT_EQ(f.error, 1);
    f.close();
    // The length is refused before the count goes out, so not even a partial record is left.
    EXPECT_TRUE(tavFileBytes<std::vector<unsigned char>>(tavTmpPath("long.bin")).empty());
}

TEST(Memory, InjectedFailuresSkipThenFail) {
    // Two allocations pass, one fails, and the plan is then used up, so the fourth succeeds while
    // the scope is still open.
    qMemFailureScope plan(2, 1);
    void* a = qAlloc(8);
    void* b = qAlloc(8);
    void* c = qAlloc(8);
    void* d = qAlloc(8);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(c, nullptr);
    EXPECT_NE(d, nullptr);
    qFree(a); qFree(b); qFree(d);
}

}  // namespace
