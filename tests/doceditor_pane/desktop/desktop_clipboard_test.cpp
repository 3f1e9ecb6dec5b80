// Copy and Paste of a Report through a real X clipboard: an X server of its
// own (Xvfb on a display it picks itself), the pane on Qt's xcb platform,
// and xclip as the other program. Text copied from the document reads back
// through "xclip -o", a selected object's picture and bitmap read back as
// SVG and PNG, and text that xclip owns pastes into the document.
// Runs as a program of its own: the other tests run offscreen, and the
// platform is chosen once per process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/docbody.h"
#include "docpane/qdocpane.h"
#include "doceditor/editor/qdocoptions.h"
#include "platform/qt/zapp.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "platform/qt/zclipboard.h"
#include "tests/common/settle.h"
#include "tests/common/tavtest.h"
#include "tests/docmodel_objects/boxobject.h"

namespace {

// A child process run with its standard input and output redirected.
pid_t spawn(const std::vector<std::string>& args, const std::string& in, const std::string& out) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (!in.empty()) freopen(in.c_str(), "r", stdin);
    if (!out.empty()) freopen(out.c_str(), "w", stdout);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Waits for a child while the pane's events are served (it may be asking
// us for the clipboard); its exit status, or -1 when it did not end.
int waitServing(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 100; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        zApp::instance().processEvents();
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

class DesktopClipboard : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Xvfb writes the display it took to the pipe.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb = fork();
        if (xvfb == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
        display = ":" + number;
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        zApp::instance();
        docEditorEnv().dpiX = docEditorEnv().dpiY = 96;
    }
    static void TearDownTestSuite() {
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
    }
    void SetUp() override {
        ASSERT_FALSE(display.empty());
        pane = std::make_unique<qDocPane>(nullptr, "Report");
        ASSERT_EQ(pane->status(), 0);
        pane->show();
        pane->setClientSize(600, 400);
        settle();
    }
    void settle() {
        zApp::instance().processEvents();
        tavSettle(*pane);
    }
    std::string body() { return std::string(pane->lineAt(pane->bodyStart())->text, pane->lineLength(pane->bodyStart())); }

    static inline pid_t xvfb = -1;
    static inline std::string display;
    std::unique_ptr<qDocPane> pane;
};

TEST_F(DesktopClipboard, CopiedTextReadsBackThroughXclip) {
    ASSERT_EQ(pane->typeText("Hello world", 11), 1);
    settle();
    pane->selectAll();
    pane->copy();
    settle();
    const std::string out = tavTmpPath("xclip-out.txt");
    const pid_t pid = spawn({"xclip", "-o", "-selection", "clipboard"}, "", out);
    ASSERT_EQ(waitServing(pid, 10), 0) << "xclip -o failed (scripts/install-deps.sh installs xclip)";
    EXPECT_EQ(tavFileBytes(out), "Hello world");
}

TEST_F(DesktopClipboard, ASelectedObjectReadsBackAsSvgAndPng) {
    registerObjectKind<qBoxObject>(qBoxObject::letter);
    auto* box = new qBoxObject(&pane->docInfo, 20, 10, zRGB(0, 0, 255));
    zBitmap cached(12, 6, zRGB(255, 0, 0));
    cached.setPixel(3, 2, zRGB(0, 128, 0));
    box->cachedBitmap = std::make_unique<zBitmap>(cached);
    ASSERT_EQ(pane->objectTable.add(box), 0);
    // Built piece by piece: gcc 12 misreads a literal joined to a string
    // as an overlapping copy.
    std::string text(1, 'a');
    text.append({char(PC_OBJECT), 32, 32, 0});
    text.push_back('b');
    pane->suspendRecording();
    pane->insertChars(pane->bodyStart(), 0, text.data(), int(text.size()));
    pane->resumeRecording();
    pane->relayoutSection(DOC_SECTION_BODY);
    settle();
    pane->placeCaretAtPoint(pane->docInfo.leftMargin + 6, pane->paraSpec(pane->bodyStart())->bottom - 1);
    pane->syncObjectAtCaret();
    ASSERT_EQ(pane->selectedObjectIndex, 0);
    pane->copy();
    settle();
    const std::string svg = tavTmpPath("xclip-out.svg");
    pid_t pid = spawn({"xclip", "-o", "-selection", "clipboard", "-t", "image/svg+xml"}, "", svg);
    ASSERT_EQ(waitServing(pid, 10), 0);
    const std::string picture = tavFileBytes(svg);
    EXPECT_NE(picture.find("<svg"), std::string::npos);
    EXPECT_NE(picture.find("width=\"20.2mm\""), std::string::npos);
    const std::string png = tavTmpPath("xclip-out.png");
    pid = spawn({"xclip", "-o", "-selection", "clipboard", "-t", "image/png"}, "", png);
    ASSERT_EQ(waitServing(pid, 10), 0);
    zBitmap back;
    ASSERT_TRUE(back.load(png));
    EXPECT_TRUE(back == cached);
}

TEST_F(DesktopClipboard, TextPutByXclipPastes) {
    const std::string in = tavTmpPath("xclip-in.txt");
    {
        std::ofstream f(in, std::ios::binary);
        f << "from\nxclip";
    }
    // xclip keeps the clipboard in the foreground until it is killed.
    const pid_t pid = spawn({"xclip", "-quiet", "-i", "-selection", "clipboard"}, in, "/dev/null");
    // Until xclip owns the clipboard (the first test's record goes then).
    tavWaitFor([] { return !zClipboard::hasFormat(zCF_DOCUMENT); });
    ASSERT_FALSE(zClipboard::hasFormat(zCF_DOCUMENT));
    ASSERT_EQ(pane->canPasteDocument(), 1);
    pane->paste(-1);
    settle();
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(body(), "from");
    EXPECT_EQ(std::string(pane->lineAt(pane->bodyStart() + 1)->text, pane->lineLength(pane->bodyStart() + 1)), "xclip");
    EXPECT_EQ(pane->caretInfo.caretPara, pane->bodyStart() + 1);
    EXPECT_EQ(pane->caretInfo.caretChar, 5);
}

}  // namespace
