// The picture's stored forms (file record, tape form) and its RTF picture.
// The embedded data follow the kind and path when the path is empty: a
// recording as its size, mapping mode, extents and byte form; a bitmap as
// its header size, header block and bits. Every size is checked against
// the bytes left before anything is allocated; a header or recording that
// fails inside sizes that fit is skipped by its size, leaving a picture
// that shows its error message.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "docmodel/objects/qpngencode.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qrtfout.h"
#include "foundation/qmessage.h"
#include "foundation/qstream.h"
#include "objects/window/qpicture.h"

namespace {

// Turns a picture into bytes and back for two carriers, a file stream and a tape, and writes it as
// RTF. The two readers take kind and path, clear what was loaded before, then reload the linked
// file or let readPictureData pull the embedded data through a qPictureSource. The two writers and
// tapeSize share embeddedBytes, whose layout must stay the mirror of readPictureData. writeRtf
// stands apart from that layout and works from the recording or bitmap in memory.
void put32(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}
// Joins the bytes as unsigned values, so a high top byte is not shifted into a sign bit: 28 00 00
// 00 in hex gives 40.
int32_t get32le(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Where the embedded data are read from: a file stream or a tape, with the
// bytes left known before any size is trusted.
class qPictureSource {
public:
    virtual ~qPictureSource() = default;
    virtual bool read(void* into, std::size_t n) = 0;
    virtual bool skip(std::size_t n) = 0;
    virtual uint64_t left() = 0;
    // Leaves v as it was when fewer than four bytes can be read.
    bool read32(int32_t& v) {
        uint8_t b[4];
        if (!read(b, 4)) return false;
        v = get32le(b);
        return true;
    }
};

class qPictureFileSource : public qPictureSource {
public:
    // Measures the rest of the file by seeking to its end and back. Without a handle, or when a
    // seek or tell fails early, left_ stays 0 and the first read32 is refused.
    explicit qPictureFileSource(qFileStream& s) : s_(s) {
        if (!s.handle) return;
        const long at = std::ftell(s.handle);
        if (at < 0 || std::fseek(s.handle, 0, SEEK_END) != 0) return;
        const long end = std::ftell(s.handle);
        std::fseek(s.handle, at, SEEK_SET);
        left_ = end > at ? uint64_t(end - at) : 0;
    }
    bool read(void* into, std::size_t n) override {
        if (n > left_) return false;
        s_.readRaw(into, n);
        left_ -= n;
        return s_.good();
    }
    bool skip(std::size_t n) override {
        // The count must be checked here, since fseek moves past the end of a file without
        // failing.
        if (n > left_ || std::fseek(s_.handle, long(n), SEEK_CUR) != 0) return false;
        left_ -= n;
        return true;
    }
    uint64_t left() override { return left_; }

private:
    qFileStream& s_;
    uint64_t left_ = 0;
};

// Keeps no count of its own but asks the tape each time, so the tape's position stays the one
// record of what was used; readEmbedded reports it.
class qPictureTapeSource : public qPictureSource {
public:
    explicit qPictureTapeSource(qTape& t) : t_(t) {}
    bool read(void* into, std::size_t n) override {
        if (n > t_.remaining()) return false;
        t_.readBytes(into, uint32_t(n));
        return t_.good();
    }
    bool skip(std::size_t n) override {
        if (n > t_.remaining()) return false;
        t_.skip(uint32_t(n));
        return t_.good();
    }
    uint64_t left() override { return t_.remaining(); }

private:
    qTape& t_;
};

// Reads the embedded data of a picture of a kind; false when the stream
// cannot stay in step (a size beyond the bytes left).
bool readPictureData(qPicture& p, qPictureSource& src) {
    int32_t size = 0;
    if (!src.read32(size)) return false;
    // A size of zero is what embeddedBytes writes for a picture without data, so it is a valid end
    // and not an error.
    if (size == 0) return true;
    if (size < 0) return false;
    if (p.kind == qPicture::RECORDING) {
        // The 12 bytes are the mode and the two extents. Adding in 64 bits cannot wrap, and one
        // test covers everything read below: a size of 100 needs 112 bytes left.
        if (uint64_t(size) + 12 > src.left()) return false;
        int32_t mode = 0, x = 0, y = 0;
        src.read32(mode);
        src.read32(x);
        src.read32(y);
        std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
        if (!src.read(bytes.data(), bytes.size())) return false;
        auto record = std::make_unique<qMetafilePict>();
        record->metafile = std::make_unique<zMetafile>();
        // By now the bytes are consumed, so another mode or unreadable content only drops the
        // record; the caller can go on with what follows.
        if (mode == qMetafilePict::MM_ANISOTROPIC && record->metafile->readBytes(bytes.data(), bytes.size())) {
            record->xExt = x;
            record->yExt = y;
            p.cachedMetafile = std::move(record);
        }
        return true;
    }
    // A bitmap: the header block first; its image size says what follows.
    if (size < DIB_INFO_SIZE || uint64_t(size) > src.left()) return false;
    qDib dib;
    dib.header.resize(std::size_t(size));
    if (!src.read(dib.header.data(), dib.header.size())) return false;
    // Read ahead of the full header check, because this number is needed to step over the bits
    // even when that check fails.
    const uint32_t imageSize = uint32_t(get32le(&dib.header[20]));
    if (imageSize > 0x7fffffffu || imageSize > src.left()) return false;
    if (dibCheckHeader(dib.header.data(), size) < 0) return src.skip(imageSize);
    dib.bits.resize(imageSize);
    if (!src.read(dib.bits.data(), dib.bits.size())) return false;
    p.dib = std::move(dib);
    auto b = std::make_unique<zBitmap>();
    // Without a drawable bitmap the block is cleared again, so dib and bitmap are set together or
    // not at all.
    if (!dibToBitmap(p.dib, *b)) {
        p.dib = qDib();
        return true;
    }
    p.bitmap = std::move(b);
    // The cache starts as a copy at the bitmap's own size, for which writeRtf works out a scale of
    // 100.
    p.cachedBitmap = std::make_unique<zBitmap>(*p.bitmap);
    return true;
}

}  // namespace

// Appends the embedded form to out. With no usable data it sets nothing and still writes a zero
// size, which keeps the stream readable.
void qPicture::embeddedBytes(std::vector<uint8_t>& out, bool& nothing) {
    nothing = false;
    if (kind == RECORDING) {
        const std::vector<uint8_t>* bytes =
            cachedMetafile && cachedMetafile->metafile ? &cachedMetafile->metafile->bytes() : nullptr;
        if (!bytes || bytes->empty() || cachedMetafile->metafile->frame().isEmpty()) {
            nothing = true;
            put32(out, 0);
            return;
        }
        put32(out, int32_t(bytes->size()));
        put32(out, qMetafilePict::MM_ANISOTROPIC);
        put32(out, cachedMetafile->xExt);
        put32(out, cachedMetafile->yExt);
        out.insert(out.end(), bytes->begin(), bytes->end());
        return;
    }
    // Made on first need and kept in dib, so later writes reuse the same block. A dib that was
    // read goes out with the bytes it came with.
    if (dib.empty() && bitmap && !bitmap->isNull()) dibFromBitmap(*bitmap, dib);
    if (dib.empty() || !bitmap) {
        nothing = true;
        put32(out, 0);
        return;
    }
    put32(out, int32_t(dib.header.size()));
    out.insert(out.end(), dib.header.begin(), dib.header.end());
    out.insert(out.end(), dib.bits.begin(), dib.bits.end());
}

// The kind must be set before the call, as it decides how the bytes are read. used is filled in on
// failure too.
bool qPicture::readEmbedded(const uint8_t* data, std::size_t size, std::size_t& used) {
    qTape tape(data, uint32_t(std::min<std::size_t>(size, 0xffffffffu)));
    qPictureTapeSource src(tape);
    const bool ok = readPictureData(*this, src);
    used = tape.position();
    return ok;
}

int qPicture::read(qFileStream& stream) {
    if (!qObject::read(stream)) return 0;
    unsigned char k = 0;
    stream.readByte(k).readString(path);
    if (stream.failed()) return 0;
    // readPictureData takes any kind but RECORDING for a bitmap, so an unknown byte has to stop
    // here. 0xff is the byte form of a kind of -1.
    if (k != BITMAP && k != SEQUENCE && k != RECORDING && k != 0xff) {
        stream.error = 1;
        return 0;
    }
    kind = int8_t(k);
    // The object may already hold a picture. Old data left here would survive a record with a zero
    // size and be written out as its content.
    bitmap.reset();
    dropCache();
    cachedMetafile.reset();
    dib = qDib();
    if (!path.empty()) {
        reloadLinkedFile();
    } else {
        qPictureFileSource src(stream);
        if (!readPictureData(*this, src)) stream.error = 1;
    }
    return stream.good();
}

int qPicture::write(qFileStream& stream) {
    if (!qObject::write(stream)) return 0;
    stream.writeByte(uint8_t(kind)).writeString(path);
    if (!path.empty() || stream.failed()) return stream.good();
    std::vector<uint8_t> bytes;
    bool nothing = false;
    embeddedBytes(bytes, nothing);
    // The message only informs: the zero size is still written below, so the record stays
    // complete.
    if (nothing) qEMessage("Error in picture!\nDid not write to file.", "Tavoret");
    stream.writeRaw(bytes.data(), bytes.size());
    return stream.good();
}

void qPicture::readFromTape(qTape& tape) {
    qObject::readFromTape(tape);
    unsigned char k = 0;
    tape.readByte(k).readString(path);
    if (tape.failed()) return;
    if (k != BITMAP && k != SEQUENCE && k != RECORDING && k != 0xff) {
        tape.error = 1;
        return;
    }
    kind = int8_t(k);
    bitmap.reset();
    dropCache();
    cachedMetafile.reset();
    dib = qDib();
    if (!path.empty()) {
        reloadLinkedFile();
    } else {
        qPictureTapeSource src(tape);
        if (!readPictureData(*this, src)) tape.error = 1;
    }
}

void qPicture::writeToTape(qTape& tape) {
    qObject::writeToTape(tape);
    tape.writeByte(uint8_t(kind)).writeString(path);
    if (!path.empty() || tape.failed()) return;
    std::vector<uint8_t> bytes;
    bool nothing = false;
    embeddedBytes(bytes, nothing);
    tape.writeBytes(bytes.data(), uint32_t(bytes.size()));
}

// Has to agree with writeToTape. The embedded part is built in full just to be counted, so a call
// costs about as much as writing it.
int qPicture::tapeSize() {
    int64_t n = OBJECT_BASE_TAPE_SIZE + int64_t(path.size()) + 6;
    if (path.empty()) {
        std::vector<uint8_t> bytes;
        bool nothing = false;
        embeddedBytes(bytes, nothing);
        n += int64_t(bytes.size());
    }
    return int(std::min<int64_t>(n, 0x7fffffff));
}

int qPicture::writeRtf(qRtfOut& out) {
    constexpr double kTwipsPerMm = 56.69291338582678;
    bool written = false;
    if (kind == RECORDING && cachedMetafile && cachedMetafile->metafile && cachedMetafile->xExt > 0 &&
        cachedMetafile->yExt > 0) {
        // The extents are hundredths of a millimetre. An extent of 5000 is 50 mm, rendered 591
        // pixels wide with a goal of 2835 twips; a width_ of 25 mm then gives a scale of 50.
        // Scales are rounded down to whole percents.
        const double w0 = cachedMetafile->xExt * 0.01, h0 = cachedMetafile->yExt * 0.01;
        const int sx = width_ != w0 ? int(std::floor(width_ * 100 / w0)) : 100;
        const int sy = height_ != h0 ? int(std::floor(height_ * 100 / h0)) : 100;
        // Rendered at 300 dots per inch of its natural size.
        const int32_t keepW = cachedMetafile->pngWidth, keepH = cachedMetafile->pngHeight;
        cachedMetafile->pngWidth = std::clamp(int(std::lround(w0 / 25.4 * 300)), 1, MAX_PNG_SIDE);
        cachedMetafile->pngHeight = std::clamp(int(std::lround(h0 / 25.4 * 300)), 1, MAX_PNG_SIDE);
        written = writeRtfPicture(out, *cachedMetafile, int(std::floor(w0 * kTwipsPerMm + 0.5)),
                                  int(std::floor(h0 * kTwipsPerMm + 0.5)), sx, sy) != 0;
        // The render size was borrowed for this one picture, so the recording gets its former
        // values back whether or not the writing succeeded.
        cachedMetafile->pngWidth = keepW;
        cachedMetafile->pngHeight = keepH;
    } else if ((kind == BITMAP || kind == SEQUENCE) && bitmap && !bitmap->isNull()) {
        const int pw = bitmap->width(), ph = bitmap->height();
        // The natural size follows from pixels and resolution: 192 pixels at 96 dots per inch are
        // 50.8 mm, written as 5080 hundredths of a millimetre and 2880 twips.
        const double w0 = pw * 25.4 / dpiX(), h0 = ph * 25.4 / dpiY();
        int sx = 100, sy = 100;
        // Shown at another size than its own: the cache says which.
        if (cachedBitmap && !cacheIsBitmap_) {
            // A cache 96 pixels wide for a bitmap of 192 gives 50.
            sx = cachedBitmap->width() * 100 / pw;
            sy = cachedBitmap->height() * 100 / ph;
        }
        std::vector<uint8_t> png;
        // The full bitmap is encoded, not the scaled cache, so no detail is lost. The group is
        // opened only after encoding succeeds, so a failure leaves no unclosed brace.
        if (encodePng(*bitmap, png)) {
            out.write("{\\pict\\pngblip\\picw").writeInt(int64_t(std::floor(w0 * 100 + 0.5)));
            out.write("\\pich").writeInt(int64_t(std::floor(h0 * 100 + 0.5)));
            out.write("\\picwgoal").writeInt(int64_t(std::floor(w0 * kTwipsPerMm + 0.5)));
            out.write("\\pichgoal").writeInt(int64_t(std::floor(h0 * kTwipsPerMm + 0.5)));
            if (sx != 100) out.write("\\picscalex").writeInt(sx);
            if (sy != 100) out.write("\\picscaley").writeInt(sy);
            writeRtfHex(out, png.data(), png.size());
            out.put('}');
            written = true;
        }
    }
    // Also reached for a kind without a picture and for a link whose file gave none.
    if (!written) out.write("CANNOT DRAW PICTURE");
    return out.good();
}
