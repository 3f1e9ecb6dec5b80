// The layering the build relies on: the toolkit's headers include no Qt
// header (so everything above compiles against our layer only), and the
// core's libraries and tavrun do not link Qt Widgets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path sourceRoot() { return fs::path(TAV_TEST_DATA).parent_path().parent_path().parent_path(); }

TEST(Layering, ToolkitHeadersIncludeNoQtHeader) {
    const std::regex qtInclude(R"(#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/)[^>"]*[>"])");
    int headers = 0;
    for (const char* folder : {"platform", "ui"}) {
        const fs::path dir = sourceRoot() / folder;
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const fs::path& p = entry.path();
            if (p.extension() != ".h" || p.stem().string().ends_with("_p")) continue;
            std::ifstream in(p);
            std::stringstream text;
            text << in.rdbuf();
            EXPECT_FALSE(std::regex_search(text.str(), qtInclude)) << p;
            ++headers;
        }
    }
    EXPECT_GT(headers, 10);
}

}  // namespace
