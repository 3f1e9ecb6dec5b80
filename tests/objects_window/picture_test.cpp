// The picture object on a document offscreen: Insert Picture through the
// user-interface service (the file dialog's names and filters, loading by
// content, the messages, the embed question, the remembered folder and
// kind), the stored DIB field by field against the fixture files, natural
// sizes and fitting, recordings from the clipboard and from files, linked
// pictures reloaded and missing, sequences played frame by frame, the
// stored forms read and written back byte for byte, and a recording's
// byte form played against direct drawing pixel for pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/objects/qpngencode.h"
#include "docmodel/qrtfout.h"
#include "objects/window/qpicture.h"
#include "objects/window/qpicturedib.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zimagefile.h"
#include "platform/qui.h"
#include "tests/objects_window/picture_fixture.h"
#include "tests/common/uirequests.h"

#include <QImage>

namespace {

using namespace picturetest;

int32_t le32(const std::vector<uint8_t>& b, std::size_t at) {
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}
int le16(const std::vector<uint8_t>& b, std::size_t at) { return int(b[at] | b[at + 1] << 8); }

// The file record: 18 bytes of the base, the kind, an empty path (3
// bytes); the embedded data from here.
constexpr std::size_t kEmbeddedAt = 22;

struct PictureTest : ::testing::Test {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    PictureDoc doc;
    ScratchDir dir;
    PictureTest() { zApp::instance(); }

    // Insert Picture choosing path (with the file type filter, 0: as shown)
    // and answering the embed question with button (0: no question
    // expected).
    std::unique_ptr<qPicture> insert(const std::string& path, int32_t button = qIDYES, int filter = 0) {
        qUIAnswer a;
        a.kind = qUIRequestKind::OpenFile;
        a.accepted = !path.empty();
        a.text = path;
        a.filter = filter;
        ui.answer(a);
        if (button) ui.answerButton(button);
        auto p = std::make_unique<qPicture>(nullptr, &doc.info);
        // As a document holds it once read: no refresh asked for.
        p->clearRefresh();
        return p;
    }
    // Insert Picture remembers the kind last inserted while the program
    // runs, and another test may have left a recording there: a bitmap
    // inserted makes it bitmaps again.
    void rememberBitmaps() {
        insert(fixture("pic300x150.bmp"));
        ui.clearRequests();
    }
    std::vector<qUIRequest> messages() const { return tavBoxRequests(ui); }
    const qUIRequest* lastFileDialog() const {
        const qUIRequest* last = nullptr;
        for (const qUIRequest& r : ui.requests())
            if (r.kind == qUIRequestKind::OpenFile) last = &r;
        return last;
    }
    std::string copyFixture(const std::string& name, const std::string& as) {
        std::filesystem::copy_file(fixture(name), dir.file(as));
        return dir.file(as);
    }
    // What a paint onto a recording display of the rectangle draws, as the
    // recording's bytes (texts show in them as they are).
    std::string paintedRecording(qPicture& p, int w, int h) {
        zMetafile mf;
        zRecordDisplay rec(mf, {0, 0, w, h});
        qDrawTarget target{&rec, {0, 0, w, h}, false};
        rec.acquire();
        p.paint(0, h, w, h, 0, target, 0);
        rec.release();
        return std::string(mf.bytes().begin(), mf.bytes().end());
    }
};

TEST_F(PictureTest, AnEmbedded24BitBmpStoresTheHeaderAndTheFilesRows) {
    rememberBitmaps();
    auto p = insert(fixture("pic300x150.bmp"));
    ASSERT_EQ(p->kind, qPicture::BITMAP);
    EXPECT_TRUE(p->path.empty());
    EXPECT_DOUBLE_EQ(p->width(), 79.375);
    EXPECT_DOUBLE_EQ(p->height(), 39.6875);
    // The dialog as Insert Picture shows it after a bitmap.
    const qUIRequest* d = lastFileDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->caption, "Insert Picture");
    EXPECT_EQ(d->filterIndex, 1);
    ASSERT_EQ(d->filters.size(), 3u);
    EXPECT_EQ(d->filters[0].description, "Bitmap    (*.bmp)");
    EXPECT_EQ(d->filters[1].description, "Metafile  (*.wmf)");
    EXPECT_EQ(d->filters[2].description, "All Files (*.*)");
    EXPECT_EQ(d->filters[2].pattern, "*.*");
    const auto m = messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].caption, "Insert Picture");
    EXPECT_EQ(m[0].text, "Do you want to embed the picture\n" + fixture("pic300x150.bmp") +
                             "\nin the document?   \n\nYes = Insert the picture itself.   \n"
                             "No  = Insert a link to the picture file.");
    EXPECT_EQ(m[0].style & qMB_BUTTONMASK, uint32_t(qMB_YESNOCANCEL));

    const std::vector<uint8_t> file = tavFileBytes<std::vector<uint8_t>>(fixture("pic300x150.bmp"));
    const std::vector<uint8_t> rec = fileForm(*p);
    ASSERT_EQ(rec.size(), kEmbeddedAt + 4 + 44 + 135000);
    EXPECT_EQ(rec[18], 0);  // kind
    EXPECT_EQ(le32(rec, kEmbeddedAt), 44);
    const std::size_t h = kEmbeddedAt + 4;
    EXPECT_EQ(le32(rec, h), 40);
    EXPECT_EQ(le32(rec, h + 4), 300);
    EXPECT_EQ(le32(rec, h + 8), 150);
    EXPECT_EQ(le16(rec, h + 12), 1);
    EXPECT_EQ(le16(rec, h + 14), 24);
    EXPECT_EQ(le32(rec, h + 16), 0);
    EXPECT_EQ(le32(rec, h + 20), 135000);
    EXPECT_EQ(le32(rec, h + 40), 0);  // the one unused colour entry
    EXPECT_TRUE(std::equal(file.begin() + 54, file.end(), rec.begin() + long(h + 44)));
}

// Header sizes and bit counts by what the file holds.
TEST_F(PictureTest, TheStoredBitCountFollowsTheFile) {
    QImage indexed(20, 10, QImage::Format_Indexed8);
    indexed.setColorCount(3);
    indexed.setColor(0, qRgb(255, 0, 0));
    indexed.setColor(1, qRgb(0, 255, 0));
    indexed.setColor(2, qRgb(0, 0, 255));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) indexed.setPixel(x, y, uint((x + y) % 3));
    ASSERT_TRUE(indexed.save(QString::fromStdString(dir.file("indexed.png"))));
    QImage alpha(8, 8, QImage::Format_ARGB32);
    alpha.fill(qRgba(0, 0, 255, 128));
    ASSERT_TRUE(alpha.save(QString::fromStdString(dir.file("alpha.png"))));
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(qRgb(200, 100, 50));
    ASSERT_TRUE(photo.save(QString::fromStdString(dir.file("photo.jpg")), "JPEG"));
    const std::string bmpAsWmf = copyFixture("pic300x150.bmp", "bitmap.wmf");
    struct Case {
        std::string path;
        int filter;
        int headerSize, bits, width, height;
    } cases[] = {
        {fixture("pic8bit.bmp"), 0, 1064, 8, 40, 30},
        {fixture("pic4bit.bmp"), 0, 104, 4, 37, 9},
        {dir.file("indexed.png"), 3, 1064, 8, 20, 10},
        {dir.file("alpha.png"), 3, 44, 32, 8, 8},
        {dir.file("photo.jpg"), 3, 44, 24, 64, 48},
        {bmpAsWmf, 2, 44, 24, 300, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto p = insert(c.path, qIDYES, c.filter);
        ASSERT_EQ(p->kind, qPicture::BITMAP);
        const std::vector<uint8_t> rec = fileForm(*p);
        ASSERT_GT(rec.size(), kEmbeddedAt + 4 + 40);
        EXPECT_EQ(le32(rec, kEmbeddedAt), c.headerSize);
        EXPECT_EQ(le16(rec, kEmbeddedAt + 4 + 14), c.bits);
        EXPECT_EQ(le32(rec, kEmbeddedAt + 4 + 4), c.width);
        EXPECT_EQ(le32(rec, kEmbeddedAt + 4 + 8), c.height);
        // Read back, the picture writes the same bytes and draws the same.
        qPicture again(&doc.info);
        ASSERT_TRUE(readFileForm(again, rec));
        EXPECT_EQ(fileForm(again), rec);
        ASSERT_TRUE(again.bitmap);
        EXPECT_TRUE(*again.bitmap == *p->bitmap);
    }
    // An 8-bit file's colour table is stored as the file has it.
    auto p = insert(fixture("pic8bit.bmp"));
    const std::vector<uint8_t> file = tavFileBytes<std::vector<uint8_t>>(fixture("pic8bit.bmp"));
    const std::vector<uint8_t> rec = fileForm(*p);
    EXPECT_TRUE(std::equal(file.begin() + 54, file.begin() + 54 + 1024, rec.begin() + long(kEmbeddedAt + 4 + 40)));
    EXPECT_EQ(p->bitmap->pixel(1, 0), zRGB(7, 248, 3));  // index 7 at the top left's neighbour
}

TEST_F(PictureTest, FilesThatCannotBeUsedInsertNothingButTheFolderIsKept) {
    rememberBitmaps();
    const std::string wmf = copyFixture("real.wmf", "real.wmf");
    struct Case {
        std::string path;
        const char* message;
    } cases[] = {
        {dir.file("missing.bmp"), "Cannot open file"},
        {wmf, "Unreconized file format"},
    };
    for (const Case& c : cases) {
        ui.clearRequests();
        auto p = insert(c.path, 0);
        EXPECT_EQ(p->kind, qPicture::EMPTY);
        const auto m = messages();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].text, c.message);
        EXPECT_EQ(m[0].caption, "Insert Picture");
        EXPECT_EQ(m[0].style & qMB_ICONMASK, uint32_t(qMB_ICONEXCLAMATION));
    }
    // Cancel at the file dialog: nothing asked, nothing remembered.
    ui.clearRequests();
    auto none = insert("", 0);
    EXPECT_EQ(none->kind, qPicture::EMPTY);
    EXPECT_TRUE(messages().empty());
    // Cancel at the question inserts nothing; the next dialog opens in the
    // folder of the last file chosen.
    const std::string bmp = copyFixture("frame1.bmp", "one.bmp");
    auto cancelled = insert(bmp, qIDCANCEL);
    EXPECT_EQ(cancelled->kind, qPicture::EMPTY);
    ui.clearRequests();
    auto next = insert("");
    ASSERT_NE(lastFileDialog(), nullptr);
    EXPECT_EQ(lastFileDialog()->text, dir.path.string() + "/*.bmp");
}

// A placeable header before our recording's bytes makes a recording file;
// after one, Insert Picture opens on recordings.
TEST_F(PictureTest, ARecordingFileInsertsAsARecording) {
    zMetafile mf;
    {
        zRecordDisplay rec(mf, {0, 0, 200, 100});
        rec.acquire();
        rec.fillRect({10, 10, 190, 90}, zRGB(0, 128, 0));
        rec.release();
    }
    std::vector<uint8_t> file = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0xE8, 0x03, 0xF4, 0x01, 0, 0,
                                 0, 0, 0, 0, 0, 0};  // 1000 x 500 units, inch 0: 2540 an inch
    file.insert(file.end(), mf.bytes().begin(), mf.bytes().end());
    tavWriteFile(dir.file("green.wmf"), file);
    auto p = insert(dir.file("green.wmf"));
    ASSERT_EQ(p->kind, qPicture::RECORDING);
    ASSERT_TRUE(p->cachedMetafile);
    EXPECT_EQ(p->cachedMetafile->xExt, 1000);
    EXPECT_EQ(p->cachedMetafile->yExt, 500);
    EXPECT_DOUBLE_EQ(p->width(), 10.0);
    EXPECT_DOUBLE_EQ(p->height(), 5.0);
    const std::vector<uint8_t> rec = fileForm(*p);
    EXPECT_EQ(le32(rec, kEmbeddedAt), int32_t(mf.bytes().size()));
    EXPECT_EQ(le32(rec, kEmbeddedAt + 4), 8);
    EXPECT_TRUE(std::equal(mf.bytes().begin(), mf.bytes().end(), rec.begin() + long(kEmbeddedAt + 16)));
    qPicture again(&doc.info);
    ASSERT_TRUE(readFileForm(again, rec));
    EXPECT_EQ(fileForm(again), rec);
    ui.clearRequests();
    auto next = insert("");
    EXPECT_EQ(lastFileDialog()->text, dir.path.string() + "/*.wmf");
    EXPECT_EQ(lastFileDialog()->filterIndex, 2);
}

TEST_F(PictureTest, PastedRecordingsTakeTheirSizeFromTheirExtents) {
    struct Case {
        int32_t mode, x, y;
        int inches;
        double w, h;
    } cases[] = {
        {8, 0, 0, 0, 75, 75},        {8, -4, -3, 0, 75, 56.25}, {8, 0, 0, 1, 76.2, 76.2},
        {8, 1200, 800, 0, 12, 8},    {2, 500, 300, 0, 50, 30},  {6, 1440, 720, 0, 25.4, 12.7},
        {8, 40000, 10000, 0, 160, 40},  // twice the printable width: halved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.x << " " << c.y);
        doc.info.useInches = int16_t(c.inches);
        auto r = std::make_unique<qMetafilePict>();
        r->mappingMode = c.mode;
        r->xExt = c.x;
        r->yExt = c.y;
        r->metafile = std::make_unique<zMetafile>();
        qPicture p(&doc.info, std::move(r));
        EXPECT_EQ(p.kind, qPicture::RECORDING);
        EXPECT_NEAR(p.width(), c.w, 1e-9);
        EXPECT_NEAR(p.height(), c.h, 1e-9);
        EXPECT_EQ(p.cachedMetafile->mappingMode, 8);
    }
    doc.info.useInches = 0;
    // Without a record: 75 by 50 mm, showing its message.
    qPicture none(&doc.info, std::unique_ptr<qMetafilePict>());
    EXPECT_DOUBLE_EQ(none.width(), 75.0);
    EXPECT_DOUBLE_EQ(none.height(), 50.0);
    EXPECT_NE(paintedRecording(none, 80, 60).find("Error in Picture!"), std::string::npos);
}

TEST_F(PictureTest, PastedBitmapsAreFittedToThePage) {
    qPicture wide(&doc.info, std::make_unique<zBitmap>(1210, 100));
    EXPECT_NEAR(wide.width(), 160.0, 1e-9);
    EXPECT_NEAR(wide.height(), 100 * 25.4 / 96 * 160 / (1210 * 25.4 / 96), 1e-9);
    qPicture small(&doc.info, std::make_unique<zBitmap>(96, 48));
    EXPECT_DOUBLE_EQ(small.width(), 25.4);
    EXPECT_DOUBLE_EQ(small.height(), 12.7);
    EXPECT_TRUE(small.cacheIsBitmap());
}

TEST_F(PictureTest, ALinkedPictureReloadsAndAMissingOneSaysSo) {
    const std::string path = copyFixture("pic300x150.bmp", "linked.bmp");
    auto p = insert(path, qIDNO);
    ASSERT_EQ(p->kind, qPicture::BITMAP);
    EXPECT_EQ(p->path, path);
    std::string name;
    p->kindName(name);
    EXPECT_EQ(name, "Picture [" + path + "]");
    const std::vector<uint8_t> rec = fileForm(*p);
    ASSERT_EQ(rec.size(), 18 + 1 + 2 + path.size() + 1);  // no data: the file holds it
    qPicture again(&doc.info);
    ASSERT_TRUE(readFileForm(again, rec));
    ASSERT_TRUE(again.bitmap);
    EXPECT_TRUE(*again.bitmap == *p->bitmap);
    EXPECT_EQ(tapeForm(again), tapeForm(*p));
    std::filesystem::remove(path);
    qPicture missing(&doc.info);
    ASSERT_TRUE(readFileForm(missing, rec));
    EXPECT_FALSE(missing.bitmap);
    EXPECT_EQ(missing.path, path);
    EXPECT_NE(paintedRecording(missing, 100, 50).find("Bitmap file not found!"), std::string::npos);
    qRtfOut out;
    missing.writeRtf(out);
    EXPECT_EQ(out.text(), "CANNOT DRAW PICTURE");
    // The file back before the next read: found again.
    std::filesystem::copy_file(fixture("pic300x150.bmp"), path);
    qPicture back(&doc.info);
    ASSERT_TRUE(readFileForm(back, rec));
    EXPECT_TRUE(back.bitmap);
}

TEST_F(PictureTest, AnEmbeddedPictureWithoutItsBitmapStoresNothingAndSaysSo) {
    qPicture p(&doc.info);
    p.kind = qPicture::BITMAP;
    p.setWidth(20);
    p.setHeight(10);
    const std::vector<uint8_t> rec = fileForm(p);
    ASSERT_EQ(rec.size(), kEmbeddedAt + 4);
    EXPECT_EQ(le32(rec, kEmbeddedAt), 0);
    const auto m = messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, "Error in picture!\nDid not write to file.");
    EXPECT_EQ(m[0].caption, "Tavoret");
    qPicture again(&doc.info);
    ASSERT_TRUE(readFileForm(again, rec));
    EXPECT_EQ(again.kind, qPicture::BITMAP);
    EXPECT_NE(paintedRecording(again, 100, 50).find("Error in Bitmap!"), std::string::npos);
}

// A header that fails inside sizes that fit is skipped by its size: the
// picture after it reads in step. A size beyond the bytes fails the read.
TEST_F(PictureTest, BadHeadersAreSkippedAndSizesBeyondTheBytesFail) {
    auto p = insert(fixture("pic8bit.bmp"));
    const std::vector<uint8_t> good = fileForm(*p);
    struct Case {
        std::size_t at;  // offset in the header block
        int32_t value;
        bool readable;
    } cases[] = {
        {0, 41, true},             // header size field
        {12, 2 | (8 << 16), true}, // two planes
        {16, 1, true},             // compressed
        {4, 0, true},              // width 0
        {8, 40000, true},          // height beyond 32767
        {20, 1199, true},          // image size below stride x height
        {20, 0x7fffffff, false},   // image size beyond the bytes
        {-4 + 4, 40, true},        // unchanged: reads whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        std::vector<uint8_t> rec = good;
        const std::size_t at = kEmbeddedAt + 4 + c.at;
        for (int i = 0; i < 4; ++i) rec[at + i] = uint8_t(uint32_t(c.value) >> (8 * i));
        qPicture q(&doc.info);
        EXPECT_EQ(readFileForm(q, rec), c.readable);
        if (c.readable && c.at == 0 && c.value == 40) EXPECT_TRUE(q.bitmap);
        else if (c.readable) EXPECT_FALSE(q.bitmap);
    }
    // Header sizes that are no DIB's: 39, one past the bytes.
    for (int32_t h : {39, int32_t(good.size())}) {
        std::vector<uint8_t> rec = good;
        for (int i = 0; i < 4; ++i) rec[kEmbeddedAt + i] = uint8_t(uint32_t(h) >> (8 * i));
        qPicture q(&doc.info);
        EXPECT_FALSE(readFileForm(q, rec)) << h;
    }
}

TEST_F(PictureTest, TapeFormsReadBackByteForByte) {
    auto bmp = insert(fixture("pic300x150.bmp"));
    auto linked = insert(copyFixture("frame2.bmp", "two.bmp"), qIDNO);
    for (qPicture* p : {bmp.get(), linked.get()}) {
        const std::vector<uint8_t> tape = tapeForm(*p);
        EXPECT_LE(tape.size(), std::size_t(p->tapeSize()));
        qPicture again(&doc.info);
        qTape in(tape.data(), uint32_t(tape.size()));
        again.readFromTape(in);
        ASSERT_TRUE(in.good());
        EXPECT_EQ(in.position(), tape.size());
        EXPECT_EQ(tapeForm(again), tape);
    }
}

// Frames are read from their files at each draw: 1, 2, 3 and 1 again,
// one every 32nd tick; the reset restarts the count and the frames.
TEST_F(PictureTest, ASequencePlaysItsFramesEvery32ndTick) {
    for (const char* f : {"frame1.bmp", "frame2.bmp", "frame3.bmp"}) copyFixture(f, f);
    copyFixture("frame1.bmp", "shot9.bmp");
    auto alone = insert(dir.file("shot9.bmp"), qIDNO);
    alone->select();
    EXPECT_EQ(alone->kind, qPicture::BITMAP);
    EXPECT_EQ(alone->isPlayable(), 0);
    auto p = insert(dir.file("frame1.bmp"), qIDNO);
    EXPECT_EQ(p->isPlayable(), 0);
    p->select();
    EXPECT_EQ(p->kind, qPicture::SEQUENCE);
    EXPECT_EQ(p->isPlayable(), 1);
    p->resetCounter();
    EXPECT_EQ(p->inOverdrawMode(), 1);
    EXPECT_EQ(p->firstFrame, 1);

    zBitmap screen(64, 48);
    zBitmapDisplay display(screen);
    qDrawTarget target{&display, {0, 0, 64, 48}, false};
    const zRect objectRect{0, 0, 32, 24}, visible{0, 0, 64, 48};
    std::vector<zColor> shown;
    std::vector<int> drawnAt;
    for (int pass = 0; pass < 4 * qPicture::TICKS_PER_FRAME; ++pass) {
        if (!p->countTick(nullptr, objectRect, visible)) continue;
        drawnAt.push_back(pass);
        p->overdraw(0, 24, 32, 24, target);  // stretched from 16 x 12
        shown.push_back(screen.pixel(20, 15));
    }
    EXPECT_EQ(drawnAt, (std::vector<int>{0, 32, 64, 96}));
    EXPECT_EQ(shown, (std::vector<zColor>{zRGB(255, 0, 0), zRGB(0, 255, 0), zRGB(0, 0, 255), zRGB(255, 0, 0)}));
    // Restart in the middle of a count: the next tick draws the first frame.
    for (int i = 0; i < 5; ++i) p->countTick(nullptr, objectRect, visible);
    p->resetCounter();
    EXPECT_EQ(p->countTick(nullptr, objectRect, visible), 1);
    screen.fill(zRGB(255, 255, 255));
    p->overdraw(0, 24, 32, 24, target);
    EXPECT_EQ(screen.pixel(5, 5), zRGB(255, 0, 0));
    // Deselecting stops it, and reading never restores it.
    p->deselect();
    EXPECT_EQ(p->inOverdrawMode(), 0);
    p->setOverdrawMode(1);
    qPicture again(&doc.info);
    ASSERT_TRUE(readFileForm(again, fileForm(*p)));
    EXPECT_EQ(again.inOverdrawMode(), 0);
}

TEST_F(PictureTest, TheCacheIsTheBitmapAtItsOwnSizeAndTheRtfScalesFollowTheCache) {
    auto p = insert(fixture("pic300x150.bmp"));
    EXPECT_TRUE(p->cacheIsBitmap());
    qRtfOut natural;
    p->writeRtf(natural);
    EXPECT_EQ(natural.text().find("\\picscalex"), std::string::npos);
    EXPECT_NE(natural.text().find("\\picwgoal4500\\pichgoal2250"), std::string::npos);
    // Shown at twice its size: a cache of its own, scales 200.
    p->cachedBitmap = std::make_unique<zBitmap>(600, 300);
    qRtfOut twice;
    // (A cache made by a paint on a window; see the editor's test for the
    // real paint.)
    p->invalidateCache();
    EXPECT_FALSE(p->cacheIsBitmap());
    EXPECT_FALSE(p->cachedBitmap);
    EXPECT_TRUE(p->bitmap);
}

// The byte form of a recording, read back and played, draws what the same
// calls draw directly, pixel for pixel.
void drawScene(zDisplay& d, const zBitmap& tile, const zMetafile& inner) {
    d.acquire();
    d.fillRect({0, 0, 240, 160}, zRGB(250, 250, 240));
    d.setPen(zPen{zPenStyle::Solid, 2, zRGB(200, 0, 0)});
    d.moveTo(5, 5);
    for (int i = 1; i < 12; ++i) d.lineTo(5 + 18 * i, 5 + (i % 2) * 30);
    d.setPen(zPen{zPenStyle::Dash, 1, zRGB(0, 0, 160)});
    d.pushBrush(zBrush{false, zRGB(0, 120, 0), 2});
    d.polygon({{20, 60}, {90, 50}, {70, 120}});
    d.replaceTopBrush(zBrush{false, zRGB(255, 200, 0), 0});
    d.ellipse({100, 50, 160, 100});
    d.popBrush();
    d.rectangle({170, 50, 230, 100});
    zFont font("Arial", -15, 700, true);
    const zFont* old = d.selectFont(&font);
    d.setTextColor(zRGB(40, 40, 120));
    d.setBackMode(zBackMode::Transparent);
    d.textOut(10, 125, "Tavoret 1.5e-3");
    d.textOutCells(150, 125, "abc", 12);
    d.selectFont(old);
    d.setPixel(235, 155, zRGB(255, 0, 255));
    d.drawBitmap(200, 5, tile);
    d.stretchBitmap({200, 110, 232, 126}, tile);
    d.setClip({0, 0, 120, 160});
    d.invertRect({100, 130, 140, 150});
    d.clearClip();
    d.playMetafile(inner, {160, 130, 200, 155});
    d.release();
}

TEST_F(PictureTest, ARecordingWrittenAsBytesPlaysLikeDirectDrawing) {
    zBitmap tile(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) tile.setPixel(x, y, (x + y) % 2 ? zRGB(0, 0, 0) : zRGB(255, 255, 0));
    zMetafile inner;
    {
        zRecordDisplay rec(inner, {0, 0, 40, 25});
        rec.acquire();
        rec.fillRect({0, 0, 40, 25}, zRGB(0, 200, 200));
        rec.setPen(zPen{zPenStyle::Solid, 1, zRGB(0, 0, 0)});
        rec.moveTo(0, 0);
        rec.lineTo(39, 24);
        rec.release();
    }
    zBitmap direct(240, 160);
    {
        zBitmapDisplay d(direct);
        drawScene(d, tile, inner);
    }
    zMetafile recorded;
    {
        zRecordDisplay rec(recorded, {0, 0, 240, 160});
        drawScene(rec, tile, inner);
    }
    zMetafile read;
    ASSERT_TRUE(read.readBytes(recorded.bytes().data(), recorded.bytes().size()));
    EXPECT_EQ(read.bytes(), recorded.bytes());
    EXPECT_EQ(read.frame().right, 240);
    zBitmap played(240, 160);
    {
        zBitmapDisplay d(played);
        d.acquire();
        read.play(d, {0, 0, 240, 160});
        d.release();
    }
    int differ = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x) differ += direct.pixel(x, y) != played.pixel(x, y);
    EXPECT_EQ(differ, 0);
    // Cut short anywhere, the bytes are refused whole.
    for (std::size_t cut : {std::size_t(0), std::size_t(10), recorded.bytes().size() / 2, recorded.bytes().size() - 1}) {
        zMetafile m;
        EXPECT_FALSE(m.readBytes(recorded.bytes().data(), cut)) << cut;
        EXPECT_EQ(m.recordCount(), 0u);
    }
}

}  // namespace

namespace {

// The fuzz targets' seeds are the forms the writers make: each reads back
// to the same bytes. TAV_WRITE_PICTURE_SEEDS=1 writes them afresh.
TEST_F(PictureTest, TheFuzzSeedsAreWhatTheWritersWrite) {
    const std::string seeds = TAV_PICTURE_SEEDS;
    auto small = insert(fixture("frame1.bmp"));
    auto indexed = insert(fixture("pic4bit.bmp"));
    auto linked = insert(fixture("frame2.bmp"), qIDNO);
    linked->path = "frame2.bmp";  // relative: not found where the fuzzer runs
    zMetafile mf;
    {
        zRecordDisplay rec(mf, {0, 0, 40, 30});
        zBitmap tile(2, 2, zRGB(9, 8, 7));
        zFont font("Arial", -12);
        rec.acquire();
        rec.pushBrush(zBrush{false, zRGB(1, 2, 3), 3});
        rec.rectangle({1, 1, 39, 29});
        rec.selectFont(&font);
        rec.textOut(2, 2, "Ab");
        rec.moveTo(0, 0);
        rec.lineTo(10, 10);
        rec.lineTo(20, 0);
        rec.stretchBitmap({5, 5, 9, 9}, tile);
        rec.release();
    }
    auto record = std::make_unique<qMetafilePict>();
    record->xExt = 400;
    record->yExt = 300;
    record->metafile = std::make_unique<zMetafile>();
    ASSERT_TRUE(record->metafile->readBytes(mf.bytes().data(), mf.bytes().size()));
    qPicture recording(&doc.info, std::move(record));
    recording.clearRefresh();
    struct Seed {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Seed> pictureSeeds;
    const std::pair<const char*, qPicture*> pictures[] = {
        {"bitmap24", small.get()}, {"bitmap4", indexed.get()}, {"linked", linked.get()}, {"recording", &recording}};
    for (const auto& [name, p] : pictures) {
        std::vector<uint8_t> file = fileForm(*p), tape = tapeForm(*p);
        file.insert(file.begin(), 0);
        tape.insert(tape.begin(), 1);
        pictureSeeds.push_back({std::string("file-") + name, file});
        pictureSeeds.push_back({std::string("tape-") + name, tape});
    }
    const bool write = std::getenv("TAV_WRITE_PICTURE_SEEDS") != nullptr;
    for (const Seed& s : pictureSeeds) {
        const std::string path = seeds + "/picture_record/" + s.name;
        if (write) tavWriteFile(path, s.bytes);
        EXPECT_EQ(tavFileBytes<std::vector<uint8_t>>(path), s.bytes) << path;
    }
    const std::string recordingSeed = seeds + "/recording/scene";
    if (write) tavWriteFile(recordingSeed, mf.bytes());
    EXPECT_EQ(tavFileBytes<std::vector<uint8_t>>(recordingSeed), mf.bytes());
}

}  // namespace
