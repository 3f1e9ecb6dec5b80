// tavdemo: shows what Tavoret's foundation does so far - the byte forms of
// tapes and file streams, number texts and the number scanner, file names,
// the settings file with the recent-files list, and a message box answered
// by the headless user interface. Writes only into a temporary folder that
// it removes again; the user's own settings file is only named, not touched.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "foundation/qfilename.h"
#include "foundation/qmessage.h"
#include "foundation/qnumtext.h"
#include "foundation/qstream.h"
#include "foundation/qtavinfo.h"
#include "platform/qui.h"
#include "values/qscan.h"

namespace {

// Prints n bytes as two-digit hex after a label padded to 28 columns. A longer label is not cut
// but pushes its bytes to the right, and with n of 0 the label stands alone and bytes is not
// looked at.
void showBytes(const char* what, const unsigned char* bytes, std::size_t n) {
    std::printf("  %-28s", what);
    for (std::size_t i = 0; i < n; ++i) std::printf(" %02x", bytes[i]);
    std::printf("\n");
}

void heading(const char* title) { std::printf("\n== %s ==\n", title); }

}  // namespace

int main() {
    std::printf("tavdemo - the foundation services of %s\n", qProductWord);

    // mkdtemp writes the chosen name over the six X's in place, so this has to be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/tavdemo-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("tavdemo: cannot make a temporary folder");
        return 1;
    }
    const std::string work = tmpl;
    // Two checks can turn this into 1: the tape read-back leaving an error word, and the file read
    // past the end leaving none. The other sections only print.
    int status = 0;

    heading("Memory tape");
    {
        qTape tape(0);
        tape.writeInt16(0x1234).writeString("Tavoret").writeChar('!');
        // The argument's type sets what writeRaw puts on the tape, so the cast to int32_t is part
        // of the format: the reader has to ask for an int32_t and then a double.
        tape.writeRaw(int32_t(-2)).writeRaw(1.5);
        showBytes("int16, string, char, i32, f64", tape.buffer(), tape.position());
        std::printf("  %u bytes written, capacity %u, error word %d\n", tape.position(), tape.capacity(),
                    tape.error);
        // The reader's length is position(), the bytes written so far, and not the capacity, which
        // may be larger.
        qTape reader(tape.buffer(), tape.position());
        int16_t i16 = 0;
        std::string s;
        char c = 0;
        int32_t i32 = 0;
        double d = 0;
        // The tape is read in the order and with the types it was written in.
        reader.readInt16(i16).readString(s).readChar(c).readRaw(i32).readRaw(d);
        // Going through uint16_t stops sign extension: a negative i16 such as -1 would otherwise
        // print as 0xffffffff instead of 0xffff.
        std::printf("  read back: 0x%x \"%s\" '%c' %d %g, error word %d\n", unsigned(uint16_t(i16)), s.c_str(), c,
                    i32, d, reader.error);
        if (reader.error) status = 1;
    }

    heading("File stream");
    {
        const std::string path = work + "/demo.bin";
        {
            // The writer has a block of its own and is closed in it, so the file is complete
            // before it is opened twice below. The error word is printed after close, which lets
            // it cover the closing too.
            qFileStream out(path, 'w');
            out.writeString("x = 1").writeInt16(-1).writeValue(uint32_t(0xdeadbeef));
            out.close();
            std::printf("  wrote %s, error word %d\n", path.c_str(), out.error);
        }
        unsigned char bytes[64];
        std::FILE* f = std::fopen(path.c_str(), "rb");
        // A file that did not open counts as 0 bytes, so showBytes prints only its label. At most
        // 64 bytes are shown.
        std::size_t n = f ? std::fread(bytes, 1, sizeof bytes, f) : 0;
        if (f) std::fclose(f);
        showBytes("file bytes", bytes, n);
        qFileStream in(path, 'r');
        std::string s;
        int16_t v = 0;
        uint32_t u = 0;
        in.readString(s).readInt16(v).readValue(u);
        std::printf("  read back: \"%s\" %d 0x%x, error word %d\n", s.c_str(), v, u, in.error);
        // The three reads above used up all that was written, so this one has nothing left to
        // take. Here the error word is the expected result, and its absence makes the demo fail.
        char extra = 0;
        in.readChar(extra);
        std::printf("  one read past the end sets the error word: %d\n", in.error);
        if (!in.error) status = 1;
    }

    heading("Number texts");
    {
        // The conversions share t as their buffer, so each printf makes just one of them and
        // prints it before the next overwrites it.
        std::string t;
        std::printf("  doubleToString(0.1, 0)          %s\n", doubleToString(t, 0.1, 0).c_str());
        std::printf("  doubleToString(123456.7, 4)     %s\n", doubleToString(t, 123456.7, 4).c_str());
        std::printf("  longDoubleToString(2/3, 18)     %s\n", longDoubleToString(t, 2.0L / 3.0L, 18).c_str());
        std::printf("  intToString(-5, 10)             %s\n", intToString(t, -5, 10).c_str());
        std::printf("  intToString(255, 16)            %s\n", intToString(t, 255, 16).c_str());
        initLongDoubleLimits();
        long double v = 0;
        for (const char* text : {"1e400", "-1e400", "12abc"}) {
            parseClampedLongDouble(text, t, v);
            // The value needs a second string, because t holds the text the parse left and is
            // printed by the same call.
            std::string shown;
            std::printf("  parseClampedLongDouble(%-7s)  %s, text \"%s\"\n", text,
                        longDoubleToString(shown, v, 0).c_str(), t.c_str());
        }
        uint64_t avail = availablePageFileMemory();
        // The division drops the remainder, so 1,572,864 bytes show as 1 MiB. The cast fits %llu
        // on platforms where uint64_t is unsigned long.
        std::printf("  available memory                %llu MiB\n",
                    static_cast<unsigned long long>(avail / (1024 * 1024)));
    }

    heading("Number scanner");
    {
        const char* text = "x1 = 2, y-3; width .5mm, a_7 --4";
        std::istringstream in(text);
        std::printf("  \"%s\" reads:", text);
        // scanToNumber leaves the stream where a number begins, and the extraction then consumes
        // that number, so the next scan starts behind it. The loop ends when the scanner finds no
        // more.
        while (scanToNumber(in)) {
            double d = 0;
            in >> d;
            // A failed extraction leaves no number worth printing, and the stream would stay in
            // its failed state for later scans.
            if (in.fail()) break;
            std::printf(" %g", d);
        }
        std::printf("\n");
    }

    heading("File names");
    {
        qFileName f(".tav", "/home/user/Work/Orbit.*");
        std::printf("  path /home/user/Work/Orbit.*  directory \"%s\" name \"%s\" extension \"%s\"\n",
                    f.directory.c_str(), f.name.c_str(), f.extension.c_str());
        f.setName("Report");
        f.setExtension(".rep");
        std::printf("  renamed: %s (without extension %s)\n", f.fullPath.c_str(), f.pathNoExtension.c_str());
    }

    heading("Settings and recent files");
    {
        std::printf("  install directory   %s\n", qTavInfo::executableDirectory().c_str());
        std::printf("  your settings file  %s\n", qTavInfo::defaultSettingsFile().c_str());
        const std::string ini = work + "/config/Tavoret/Tavoret.ini";
        {
            qTavInfo info(qTavInfo::executableDirectory(), ini);
            qHeadlessMenu menu;
            // The path a.tav comes twice, so that the printed file and menu show what the list
            // does with a program opened again.
            for (const char* p : {"/work/a.tav", "/work/b.tav", "/work/c.tav", "/work/a.tav"})
                info.lastFiles.buildRecentMenu(menu, 100, p);
            info.programs.append("/work/c.tav");
            info.writeIniFile();
            // This comes after writeIniFile because that call writes the file anew; a line
            // appended earlier would not outlast it.
            info.appendSetting("editor", "4 1 0");
        }
        std::printf("  demo settings file  %s after opening a, b, c and a again:\n", ini.c_str());
        std::FILE* f = std::fopen(ini.c_str(), "r");
        // fgets takes at most 511 characters at a time, so a longer line is shown in pieces, each
        // with its own bar.
        char line[512];
        while (f && std::fgets(line, sizeof line, f)) std::printf("    | %s", line);
        if (f) std::fclose(f);
        // The first qTavInfo is gone by now, so this one can know the list only from the file, as
        // a restarted program would.
        qTavInfo restarted(qTavInfo::executableDirectory(), ini);
        qHeadlessMenu menu;
        // A null path stands for no newly opened program: the menu is built from the stored list
        // alone.
        restarted.lastFiles.buildRecentMenu(menu, 100, nullptr);
        std::printf("  File menu after a restart:\n");
        for (const auto& item : menu.items())
            std::printf("    %s\n", item.separator ? "--------" : item.text.c_str());
        std::string editor;
        restarted.readSetting("editor", editor);
        std::printf("  [editor] reads \"%s\"\n", editor.c_str());
    }

    heading("Message boxes (headless: shown on standard error)");
    {
        // Standard output may be buffered while the boxes go to standard error; without the flush
        // the heading could appear after them.
        std::fflush(stdout);
        qHeadlessUI ui(stderr);
        qUIScope scope(ui);
        qIMessage info("The demonstration is nearly done.", qProductWord);
        // The answer is queued before the question is made, because the constructor already asks
        // and sets result. The information box above is done by then and cannot take it.
        ui.answerButton(qIDNO);
        qYNMessage question("Interrupt Process?", qProductWord);
        qMessage warning;
        showRealRangeWarning(warning, "'Left'", qProductWord, 0.0, 123.456);
        std::fflush(stderr);
        std::printf("  information -> %s, question -> %s, range warning -> %s\n", qButtonName(info.result),
                    qButtonName(question.result), qButtonName(warning.result));
    }

    std::error_code ec;
    // With an error_code a failed removal is not thrown, and it leaves the exit status as it is.
    std::filesystem::remove_all(work, ec);
    return status;
}
