// Help About of the program frame alone (without the shell's About box):
// one information box with the product's name and the project's version,
// the version of the project() line of the top CMakeLists.txt.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/qversion.h"
#include "framefixture.h"
#include "program/panes/qprogcommands.h"

#ifdef TAV_SOURCE_DIR

namespace {

std::string projectVersionLine() {
    std::ifstream in(std::string(TAV_SOURCE_DIR) + "/CMakeLists.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string top = s.str();
    std::smatch m;
    if (!std::regex_search(top, m, std::regex(R"(project\(Tavoret VERSION ([0-9.]+))"))) return "no version";
    return "Version " + m[1].str();
}

}  // namespace

TEST(FrameAbout, ShowsTheProductAndTheProjectsVersion) {
    FrameFixture f;
    EXPECT_EQ(f.frame->onCommand(qCM_ABOUT, 0), 1);
    ASSERT_EQ(f.ui.requests().size(), 1u);
    const qUIRequest& box = f.ui.requests()[0];
    EXPECT_EQ(box.kind, qUIRequestKind::Message);
    EXPECT_EQ(box.caption, "About Tavoret");
    EXPECT_EQ(box.text, "Tavoret Pro\n" + projectVersionLine());
    EXPECT_EQ(box.text, qAboutText());
}

#endif
