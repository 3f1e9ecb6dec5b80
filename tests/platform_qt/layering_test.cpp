// The layering the build relies on: the toolkit's headers include no Qt
// header (so everything above compiles against our layer only), and the
// core's libraries and tavrun do not link Qt Widgets. The document model
// and editor reach views and objects only through the registries, never by
// their headers or libraries; the views' and objects' window-free halves
// include nothing of the toolkit. The equation layers sit where they
// belong: the document model and editor and tavrun link none of them, the
// model layer links no toolkit, the display layer no pane.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/tavtest.h"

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
            EXPECT_FALSE(std::regex_search(tavFileBytes(p), qtInclude)) << p;
            ++headers;
        }
    }
    EXPECT_GT(headers, 10);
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
    for (const char* folder : {"docmodel", "docrecord", "doceditor", "docpane"}) {
        for (const fs::path& p : sourcesOf(folder)) {
            EXPECT_FALSE(std::regex_search(tavFileBytes(p), include)) << p;
            ++files;
        }
        for (const auto& e : fs::recursive_directory_iterator(sourceRoot() / folder)) {
            if (e.path().filename() != "CMakeLists.txt") continue;
            const std::string text = tavFileBytes(e.path());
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
            EXPECT_FALSE(std::regex_search(tavFileBytes(p), toolkit)) << p;
            ++files;
        }
        // Above the toolkit layer nothing includes Qt.
        for (const fs::path& p : sourcesOf(folder)) EXPECT_FALSE(std::regex_search(tavFileBytes(p), qt)) << p;
    }
    EXPECT_GT(files, 8);
}

// What each target of the build links, directly or through others.
std::map<std::string, std::set<std::string>> linkClosures() {
    std::map<std::string, std::set<std::string>> closure;
    std::ifstream in(TAV_LINK_CLOSURE);
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::istringstream deps(line.substr(colon + 1));
        std::set<std::string>& set = closure[line.substr(0, colon)];
        for (std::string d; deps >> d;) set.insert(d);
    }
    return closure;
}

bool linksEquations(const std::set<std::string>& deps) {
    for (const std::string& d : deps)
        if (d.rfind("equations", 0) == 0) return true;
    return false;
}

TEST(Layering, EquationLayersLinkOnlyBelowThem) {
    const auto closure = linkClosures();
    ASSERT_TRUE(closure.count("equations")) << TAV_LINK_CLOSURE;
    int checked = 0;
    for (const auto& [target, deps] : closure) {
        const bool documentSide = target.rfind("docmodel", 0) == 0 || target.rfind("doceditor", 0) == 0 ||
                                  target == "docrecord" || target == "docpane";
        const bool player = target.rfind("tavrun", 0) == 0;
        if ((documentSide || player) && !target.ends_with("_tests")) {
            EXPECT_FALSE(linksEquations(deps)) << target << " links an equation layer";
            ++checked;
        }
    }
    EXPECT_GT(checked, 5);
    const std::set<std::string>& model = closure.at("equations");
    for (const std::string& d : model) {
        EXPECT_TRUE(d.rfind("Qt", 0) != 0 && d != "platform_qt" && d != "ui" && d.rfind("docmodel_", 0) != 0 &&
                    d.rfind("equations", 0) != 0)
            << "equations links " << d;
    }
    if (closure.count("equations_display")) {
        const std::set<std::string>& display = closure.at("equations_display");
        EXPECT_TRUE(display.count("equations") && display.count("docmodel_objects"));
        EXPECT_FALSE(display.count("ui") || display.count("equations_panes"));
    }
    if (closure.count("equations_panes")) {
        const std::set<std::string>& panes = closure.at("equations_panes");
        EXPECT_TRUE(panes.count("equations_display") && panes.count("ui"));
    }
}

// The same in the sources: no header of an equation layer is included by
// the document model or editor, and the model layer includes nothing of the
// toolkit, the panes or the layers above it.
TEST(Layering, EquationIncludesFollowTheLayers) {
    const std::regex equationInclude(R"(#\s*include\s*"equations/)");
    const std::regex aboveModel(
        R"(#\s*include\s*(<Q|<Qt|"platform/qt/|"ui/|"docmodel/(fonts|objects|lines)/|"equations/(display|panes)/))");
    int files = 0;
    for (const char* folder : {"docmodel", "docrecord", "doceditor", "docpane"}) {
        for (const fs::path& p : sourcesOf(folder)) {
            EXPECT_FALSE(std::regex_search(tavFileBytes(p), equationInclude)) << p;
            ++files;
        }
    }
    int model = 0;
    for (const fs::path& p : sourcesOf("equations", true)) {
        EXPECT_FALSE(std::regex_search(tavFileBytes(p), aboveModel)) << p;
        ++model;
    }
    EXPECT_GT(files, 20);
    EXPECT_GT(model, 5);
}

}  // namespace
