// The image's stored forms: file and tape records read back to the same
// bytes, the frozen form of a live image reading back frozen with its data,
// the seventeen typed values parsed again on reading, refused zooms and
// windows, cut records, settings records (parts 0, an edit's undo and
// redo), and the RTF picture of a 100 x 50 mm image (imported by LibreOffice
// where soffice is installed).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "docmodel/qrtfout.h"
#include "foundation/qstream.h"
#include "tests/common/soffice.h"
#include "tests/common/tavtest.h"
#include "tests/views_window/image_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes imageFileRecord(qImage& im, bool frozenForm = false) {
    char* buf = nullptr;
    std::size_t size = 0;
    qFileStream s;
    s.handle = open_memstream(&buf, &size);
    s.error = 0;
    const int ok = frozenForm ? im.writeFrozen(s) : im.write(s);
    EXPECT_EQ(ok, 1);
    s.close();
    Bytes out(buf, buf + size);
    std::free(buf);
    return out;
}

int readImageFileRecord(qImage& im, const Bytes& bytes) {
    qFileStream s;
    s.handle = fmemopen(const_cast<uint8_t*>(bytes.data()), std::max<std::size_t>(bytes.size(), 1), "rb");
    s.error = 0;
    const int ok = im.read(s);
    return ok && s.good();
}

Bytes imageTapeRecord(qImage& im) {
    qTape t(64);
    im.writeToTape(t);
    EXPECT_FALSE(t.failed());
    return Bytes(t.buffer(), t.buffer() + t.position());
}

// An image with every record away from its defaults.
void dressImage(qImage& im) {
    im.binding.setXName("xs");
    im.binding.setYName("f:ys.2");
    im.binding.setImageName("m");
    im.binding.setColorTableName("map");
    im.imageFlags = qImage::FLIP_H | qImage::RGB;
    im.orientation = 3;
    im.zoom = -3;
    im.windowWidth = 300;
    im.windowHeight = 200;
    im.windowWidthD = 300.25;
    im.windowHeightD = 200.5;
    im.style.frameBorder = 2;
    im.style.flags = 1;
    im.titles.flags = 0x2F;
    im.titles.top = "Top";
    im.titles.left = "Left";
    im.xAxes.scale.flags = 0;
    im.xAxes.scale.fromText = "1";
    im.xAxes.scale.toText = "9";
    im.xAxes.scale.byText = "2";
    im.yAxes.first.positionText = "0.5";
    im.yAxes.first.label.factorText = "10";
    im.valueScale.flags = 0;
    im.valueScale.fromText = "-1";
    im.valueScale.toText = "1e3";
    im.valueScale.byText = "0";
}

TEST(ImageStore, FileAndTapeRoundTrips) {
    ImageDoc d;
    qImage im(&d.info, 1);
    dressImage(im);
    im.computeScales(1);  // the size a read lays out
    const Bytes file = imageFileRecord(im);
    const Bytes tape = imageTapeRecord(im);
    qImage back(&d.info);
    ASSERT_EQ(readImageFileRecord(back, file), 1);
    EXPECT_EQ(imageFileRecord(back), file);
    EXPECT_EQ(back.binding.lookup[qImageTrace::Y], "f:ys");
    EXPECT_EQ(back.zoom, -3);
    EXPECT_DOUBLE_EQ(back.pixelsPerElement, 1.0 / 3);
    qImage fromTape(&d.info);
    qTape t(tape.data(), uint32_t(tape.size()));
    fromTape.readFromTape(t);
    ASSERT_FALSE(t.failed());
    EXPECT_EQ(imageTapeRecord(fromTape), tape);
    EXPECT_GE(im.tapeSize(), int(tape.size()));
    // An image with empty names reads back unbound.
    qImage empty(&d.info, 1);
    qImage emptyBack(&d.info);
    ASSERT_EQ(readImageFileRecord(emptyBack, imageFileRecord(empty)), 1);
    for (const std::string& n : emptyBack.binding.names) EXPECT_TRUE(n.empty());
}

TEST(ImageStore, TheTypedValuesAreParsedAgain) {
    ImageDoc d;
    qImage im(&d.info, 1);
    dressImage(im);
    const Bytes file = imageFileRecord(im);
    qImage back(&d.info);
    back.xAxes.scale.from = 77;  // whatever was in memory
    back.yAxes.first.position = 77;
    ASSERT_EQ(readImageFileRecord(back, file), 1);
    // The X scale is typed: its values are the texts'; the automatic Y
    // scale computed its own.
    EXPECT_EQ(double(back.xAxes.scale.to), 9.0);
    EXPECT_EQ(double(back.xAxes.scale.by), 2.0);
    EXPECT_EQ(double(back.yAxes.first.position), 0.5);
    EXPECT_EQ(double(back.yAxes.first.label.factor), 10.0);
    EXPECT_EQ(double(back.valueScale.from), -1.0);
    EXPECT_EQ(double(back.valueScale.to), 1000.0);
}

TEST(ImageStore, ALiveImageWrittenFrozenReadsBackFrozen) {
    ImageDoc d;
    ImageVars v;
    qImage im(&d.info, 1);
    qVar* m = v.matrix({{1, 2, 3}, {4, 5, 6}});
    im.binding.setImageName("m");
    im.binding.bound[qImageTrace::IMAGE] = m;
    im.binding.bound[qImageTrace::TABLE] = v.scalar(8, "map");
    ASSERT_FALSE(im.isFrozen());
    const Bytes frozen = imageFileRecord(im, true);
    EXPECT_FALSE(im.isFrozen());  // the image itself stays live
    EXPECT_EQ(m->flags & VF_RECORD_VALUE, 0);
    qImage back(&d.info);
    ASSERT_EQ(readImageFileRecord(back, frozen), 1);
    EXPECT_TRUE(back.isFrozen());
    ASSERT_TRUE(back.binding.matrixDrawable());
    const qVar& copy = *back.binding.bound[qImageTrace::IMAGE];
    EXPECT_EQ(copy.extent(0), 2u);
    EXPECT_EQ(copy.extent(1), 3u);
    EXPECT_EQ(copy.data->elementAt(1)->realData()[2], 6);
    EXPECT_EQ(back.binding.bound[qImageTrace::TABLE]->data->realValue(), 8);
    // It draws its data without a program.
    bareImage(back);
    d.paintOnScreen(back);
    const zRect a = back.layout.area;
    EXPECT_EQ(zRed(back.cachedBitmap->pixel(a.left, a.bottom - 1)), 0);
    EXPECT_EQ(zRed(back.cachedBitmap->pixel(a.left + 2, a.bottom - 2)), 255);
    // A frozen image writes its copies in its own record; they read back.
    const Bytes again = imageFileRecord(back);
    qImage third(&d.info);
    ASSERT_EQ(readImageFileRecord(third, again), 1);
    EXPECT_TRUE(third.binding.matrixDrawable());
    // Its tape form too.
    const Bytes tape = imageTapeRecord(back);
    qImage fourth(&d.info);
    qTape t(tape.data(), uint32_t(tape.size()));
    fourth.readFromTape(t);
    EXPECT_FALSE(t.failed());
    EXPECT_TRUE(fourth.binding.matrixDrawable());
    EXPECT_GE(back.tapeSize(), int(tape.size()));
}

// A frozen image holding each of its four variables (the matrix, X and Y
// vectors, the colour table), and every subset of them, the vectors real,
// complex or scalars: its tape form (clipboard, undo) reads back to an
// image that writes the same tape and the same file record as the file
// form read back, byte for byte.
TEST(ImageStore, TheTapeFormOfAFrozenImageReadsBackAsTheFileFormDoes) {
    ImageDoc d;
    ImageVars v;
    auto complexVector = [&](const char* name) {
        qVar* c = qVar::allocate();
        int err = 0;
        uint32_t n = 2;
        c->initShaped(VK_VARIABLE, VT_COMPLEX, 1, &n, &err);
        return v.named(c, name);
    };
    for (int present = 1; present < 48; ++present) {
        qImage im(&d.info, 1);
        dressImage(im);
        const int shape = present / 16;
        qVar* vars[4] = {v.matrix({{1, 2, 3}, {4, 5, 6}}, "m"),
                         shape == 1 ? complexVector("xs") : shape == 2 ? v.scalar(2, "xs") : v.vector({0.5, 1.5, 2.5}, "xs"),
                         shape == 1 ? complexVector("ys") : shape == 2 ? v.scalar(3, "ys") : v.vector({-1, 7}, "ys"),
                         v.vector({0, 0.25, 1}, "map")};
        const int slots[4] = {qImageTrace::IMAGE, qImageTrace::X, qImageTrace::Y, qImageTrace::TABLE};
        for (int i = 0; i < 4; ++i)
            if (present & (1 << i)) im.binding.bound[slots[i]] = vars[i];
        if ((present & 15) == 0) continue;
        qImage frozen(&d.info);
        ASSERT_EQ(readImageFileRecord(frozen, imageFileRecord(im, true)), 1) << present;
        ASSERT_TRUE(frozen.isFrozen());
        const Bytes file = imageFileRecord(frozen);
        const Bytes tape = imageTapeRecord(frozen);
        qImage fromTape(&d.info);
        qTape t(tape.data(), uint32_t(tape.size()));
        fromTape.readFromTape(t);
        ASSERT_FALSE(t.failed()) << present;
        EXPECT_EQ(t.position(), tape.size()) << present;
        EXPECT_EQ(imageTapeRecord(fromTape), tape) << present;
        EXPECT_EQ(imageFileRecord(fromTape), file) << present;
        EXPECT_GE(frozen.tapeSize(), int(tape.size())) << present;
        for (int i = 0; i < 4; ++i) im.binding.bound[i] = nullptr;
    }
}

TEST(ImageStore, RefusedAndCutRecords) {
    ImageDoc d;
    qImage im(&d.info, 1);
    dressImage(im);
    const Bytes good = imageFileRecord(im);
    // The zoom follows the object part (18 bytes), the four names and the
    // flags and orientation bytes.
    std::size_t at = 18;
    for (int i = 0; i < 4; ++i) at += 2 + (good[at] | good[at + 1] << 8) + 1;
    at += 2;
    const struct {
        const char* what;
        std::size_t offset;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"zoom 100", at, {100, 0}},
        {"zoom -100", at, {0x9c, 0xff}},
        {"window 40000", at + 2, {0x40, 0x9c, 0, 0}},
        {"negative height", at + 6, {0xff, 0xff, 0xff, 0xff}},
        {"orientation 4", at - 1, {4}},
    };
    for (const auto& c : cases) {
        Bytes bad = good;
        for (std::size_t i = 0; i < c.bytes.size(); ++i) bad[c.offset + i] = c.bytes[i];
        qImage back(&d.info);
        EXPECT_EQ(readImageFileRecord(back, bad), 0) << c.what;
        qImage tapeBack(&d.info);
        Bytes tape = imageTapeRecord(im);
        const std::size_t shift = 1;  // the tape's object part is one byte shorter
        for (std::size_t i = 0; i < c.bytes.size(); ++i) tape[c.offset - shift + i] = c.bytes[i];
        qTape t(tape.data(), uint32_t(tape.size()));
        tapeBack.readFromTape(t);
        EXPECT_TRUE(t.failed()) << c.what;
    }
    for (std::size_t cut = 0; cut < good.size(); cut += 7) {
        qImage back(&d.info);
        EXPECT_EQ(readImageFileRecord(back, Bytes(good.begin(), good.begin() + cut)), 0) << cut;
    }
}

TEST(ImageStore, SettingsRecords) {
    ImageDoc d;
    qImage im(&d.info, 1);
    const Bytes before = imageTapeRecord(im);
    const uint8_t nothing[2] = {0, 0};
    im.loadSettings(nothing, 2, nullptr);
    EXPECT_EQ(imageTapeRecord(im), before);
    // A record of titles alone.
    qTape t(64);
    t.writeRaw(uint16_t(qImage::PART_TITLES));
    qGraphTitles titles;
    titles.flags = 0x08;
    titles.top = "Top";
    titles.writeToTape(t);
    im.loadSettings(t.buffer(), int(t.position()), nullptr);
    EXPECT_EQ(im.titles.top, "Top");
    EXPECT_EQ(im.titles.flags, 0x08);
}

TEST(ImageRtf, A100By50ImageIsAPictureOfItsTwips) {
    ImageDoc d;
    qImage im(&d.info, 1);
    im.setWidth(100);
    im.setHeight(50);
    zDisplay* current = d.info.currentDisplay;
    qRtfOut out;
    ASSERT_EQ(im.writeRtf(out), 1);
    const std::string rtf = out.text();
    const std::string head = "{\\pict\\pngblip\\picw10007\\pich5007\\picwgoal5673\\pichgoal2839";
    EXPECT_EQ(rtf.rfind(head, 0), 0u) << rtf.substr(0, 80);
    EXPECT_EQ(d.info.currentDisplay, current);
    EXPECT_DOUBLE_EQ(d.info.xScale, 96 / 25.4);
    // The screen's layout is back.
    EXPECT_EQ(im.layout.area.width(), 256);
}

// The fuzz target's seeds are records the writers write: a file record
// (reader 0), a frozen file record, a tape record (1), and settings records
// of an edit and of a zoom (2), each after its reader byte.
TEST(ImageStore, FuzzSeedsAreWhatTheWritersWrite) {
    ImageDoc d;
    ImageVars v;
    std::vector<std::pair<std::string, Bytes>> seeds;
    auto add = [&](const char* name, uint8_t reader, const Bytes& bytes) {
        Bytes b{reader};
        b.insert(b.end(), bytes.begin(), bytes.end());
        seeds.emplace_back(name, b);
    };
    qImage im(&d.info, 1);
    dressImage(im);
    im.computeScales(1);
    add("file-dressed", 0, imageFileRecord(im));
    add("tape-dressed", 1, imageTapeRecord(im));
    qImage live(&d.info, 1);
    live.binding.setImageName("m");
    live.binding.bound[qImageTrace::IMAGE] = v.matrix({{1, 2}, {3, 4}, {5, 6}});
    live.binding.bound[qImageTrace::TABLE] = v.vector({0, 128, 255}, "map");
    live.adoptDataExtent();
    add("file-frozen", 0, imageFileRecord(live, true));
    {
        // A frozen image of every variable, in its tape form.
        qImage all(&d.info, 1);
        all.binding.bound[qImageTrace::IMAGE] = v.matrix({{1, 2}, {3, 4}});
        all.binding.bound[qImageTrace::X] = v.vector({0.5, 1.5}, "xs");
        all.binding.bound[qImageTrace::Y] = v.vector({-1, 7}, "ys");
        all.binding.bound[qImageTrace::TABLE] = v.vector({0, 128, 255}, "map");
        qImage frozen(&d.info);
        EXPECT_EQ(readImageFileRecord(frozen, imageFileRecord(all, true)), 1);
        add("tape-frozen", 1, imageTapeRecord(frozen));
        for (qVar*& b : all.binding.bound) b = nullptr;
    }
    {
        qTape before(64), after(64);
        const zRect a = live.layout.area;
        live.zoomToRect(zRect{a.left, a.top, a.left + a.width() / 2 + 1, a.bottom + 1}, before, after);
        add("settings-zoom", 2, Bytes(after.buffer(), after.buffer() + after.position()));
    }
    {
        qTape all(64);
        all.writeRaw(uint16_t(0x3FF));
        im.binding.writeToTape(all);
        all.writeRaw(im.orientation);
        im.writeWindow(all);
        all.writeRaw(im.zoom);
        im.style.writeToTape(all);
        im.titles.writeToTape(all);
        im.xAxes.writeToTape(all);
        im.yAxes.writeToTape(all);
        im.valueScale.writeToTape(all);
        all.writeRaw(uint8_t(qImage::FLIP_V));
        add("settings-all", 2, Bytes(all.buffer(), all.buffer() + all.position()));
    }
    const std::string dir = TAV_IMAGE_FUZZ_SEEDS;
    for (const auto& [name, bytes] : seeds) {
        const std::string path = dir + "/" + name;
        if (std::getenv("TAV_WRITE_FIXTURES")) {
            tavWriteFile(path, bytes);
        }
        EXPECT_EQ(tavFileBytes<Bytes>(path), bytes) << name;
    }
}

TEST(ImageRtfLibreOffice, ImportsOnePictureOfTheImagesSize) {
    if (!tavHaveSoffice()) GTEST_SKIP() << "soffice is not installed";
    ImageDoc d;
    ImageVars v;
    qImage im(&d.info, 1);
    im.binding.bound[qImageTrace::IMAGE] = v.matrix({{0, 1}, {2, 3}});
    im.adoptDataExtent();
    im.setWidth(100);
    im.setHeight(50);
    const std::string dir = tavTestTmp() + "/imagertf";
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    {
        std::FILE* f = std::fopen((dir + "/image.rtf").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        qRtfOut out(f);
        out.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard ");
        ASSERT_EQ(im.writeRtf(out), 1);
        out.write("\\par}");
        ASSERT_TRUE(out.flush());
        std::fclose(f);
    }
    const TavSofficeRun run = tavSofficeConvert(dir, "image.rtf", "fodt");
    ASSERT_TRUE(run.converted) << run.report;
    const std::string xml = tavFileBytes(run.output);
    ASSERT_FALSE(xml.empty()) << run.report;
    const std::regex frame("<draw:frame[^>]*svg:width=\"([0-9.]+)(cm|in|mm)\"[^>]*svg:height=\"([0-9.]+)(cm|in|mm)\"");
    auto cm = [](const std::string& value, const std::string& unit) {
        const double x = std::stod(value);
        return unit == "in" ? x * 2.54 : unit == "mm" ? x / 10 : x;
    };
    int frames = 0;
    double w = 0, h = 0;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), frame); it != std::sregex_iterator(); ++it) {
        ++frames;
        w = cm((*it)[1], (*it)[2]);
        h = cm((*it)[3], (*it)[4]);
    }
    EXPECT_EQ(frames, 1);
    EXPECT_NEAR(w, 10.01, 0.006);
    EXPECT_NEAR(h, 5.01, 0.006);
}

}  // namespace
