// The layering the build relies on: the toolkit's headers include no Qt
// header (so everything above compiles against our layer only), and the
// core's libraries and tavrun do not link Qt Widgets. The document model
// and editor reach views and objects only through the registries, never by
// their headers or libraries; the views' and objects' window-free halves
// include nothing of the toolkit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every source file (.h, .cpp) below root/folder; with flat only the
// folder's own.
std::vector<fs::path> sourcesOf(const std::string& folder, bool flat = false) {
    std::vector<fs::path> out;
    const fs::path dir = sourceRoot() / folder;
    if (!fs::exists(dir)) return out;
    auto take = [&](const fs::path& p) {
        if (p.extension() == ".h" || p.extension() == ".cpp") out.push_back(p);
    };
    if (flat) {
        for (const auto& e : fs::directory_iterator(dir)) take(e.path());
    } else {
        for (const auto& e : fs::recursive_directory_iterator(dir)) take(e.path());
    }
    return out;
}

TEST(Layering, DocumentsReachViewsAndObjectsOnlyThroughRegistries) {
    const std::regex include(R"(#\s*include\s*"(views|objects)/)");
    const std::regex link(R"(\b(views|views_window|objects|objects_window)\b)");
    int files = 0;
    for (const char* folder : {"docmodel", "doceditor"}) {
        for (const fs::path& p : sourcesOf(folder)) {
            EXPECT_FALSE(std::regex_search(readAll(p), include)) << p;
            ++files;
        }
        for (const auto& e : fs::recursive_directory_iterator(sourceRoot() / folder)) {
            if (e.path().filename() != "CMakeLists.txt") continue;
            const std::string text = readAll(e.path());
            // Only the link lines name libraries.
            std::stringstream lines(text);
            for (std::string line; std::getline(lines, line);)
                if (line.find("target_link_libraries") != std::string::npos)
                    EXPECT_FALSE(std::regex_search(line, link)) << e.path() << ": " << line;
        }
    }
    EXPECT_GT(files, 50);
}

TEST(Layering, ViewsAndObjectsWithoutWindowIncludeNoToolkit) {
    const std::regex toolkit(R"(#\s*include\s*[<"](platform/|Q[A-Za-z]+|Qt[A-Za-z]*/))");
    const std::regex qt(R"(#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/)[^>"]*[>"])");
    int files = 0;
    for (const char* folder : {"views", "objects"}) {
        for (const fs::path& p : sourcesOf(folder, true)) {
            EXPECT_FALSE(std::regex_search(readAll(p), toolkit)) << p;
            ++files;
        }
        // Above the toolkit layer nothing includes Qt.
        for (const fs::path& p : sourcesOf(folder)) EXPECT_FALSE(std::regex_search(readAll(p), qt)) << p;
    }
    EXPECT_GT(files, 8);
}

}  // namespace
