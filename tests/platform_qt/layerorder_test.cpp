// One declared order of the layers (TAV_LAYERS in the top CMakeLists.txt,
// lowest first) and the real graph held to it: every library's links, as
// the build configured them, and every `#include "folder/..."` of every
// source of a library, read when the test runs. A link or include reaches
// only its own folder or a folder before it, and a header is included only
// by a library that links the header's library.
//
// To see the graph by hand:
//   cmake --graphviz=graph/tav.dot build/asan      (the links, one file per target)
//   grep -rn '#include "program/' doceditor/       (who includes a folder's headers)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/tavtest.h"

namespace {

namespace fs = std::filesystem;

fs::path sourceRoot() { return fs::path(TAV_TEST_DATA).parent_path().parent_path().parent_path(); }

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

struct Target {
    std::string folder;               // its CMakeLists' folder, relative to the root
    std::vector<std::string> links;   // the targets of ours it links directly
    std::vector<std::string> sources; // relative to the root
};

struct Graph {
    std::vector<std::string> order;
    std::map<std::string, Target> targets;
};

Graph readGraph() {
    Graph g;
    std::ifstream in(TAV_LAYERS_FILE);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        if (fields.size() >= 2 && fields[0] == "order") {
            g.order = words(fields[1]);
        } else if (fields.size() >= 2) {
            fields.resize(4);
            g.targets[fields[0]] = {fields[1], words(fields[2]), words(fields[3])};
        }
    }
    return g;
}

// The layer of a path relative to the root: its first folder.
std::string layerOf(const std::string& path) { return path.substr(0, path.find('/')); }

// Folders with targets of the build that are no layer of the program.
bool outsideLayers(const std::string& folder) {
    const std::string top = layerOf(folder);
    return top == "tests" || top == "bench" || top == "examples";
}

class Layers {
public:
    explicit Layers(const Graph& g) : g_(g) {
        for (size_t i = 0; i < g.order.size(); ++i) rank_[g.order[i]] = int(i);
        for (const auto& [name, t] : g.targets) {
            if (outsideLayers(t.folder)) continue;
            for (const std::string& s : t.sources) {
                fileOwners_[s].insert(name);
                dirOwners_[fs::path(s).parent_path().string()].insert(name);
            }
        }
    }

    // -1 for a folder outside the declared order.
    int rank(const std::string& path) const {
        const auto it = rank_.find(layerOf(path));
        return it == rank_.end() ? -1 : it->second;
    }

    // The libraries a source file belongs to: those compiling it; for a
    // header, the one compiling its .cpp, else those compiling the files
    // beside it (or, for a folder of headers alone, in the nearest folder
    // above).
    std::set<std::string> owners(const std::string& file) const {
        if (auto it = fileOwners_.find(file); it != fileOwners_.end()) return it->second;
        fs::path p(file);
        if (p.extension() == ".h") {
            const std::string cpp = (p.parent_path() / (p.stem().string() + ".cpp")).string();
            if (auto it = fileOwners_.find(cpp); it != fileOwners_.end()) return it->second;
        }
        for (fs::path dir = p.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (auto it = dirOwners_.find(dir.string()); it != dirOwners_.end()) return it->second;
        }
        return {};
    }

    // Everything a target links, directly or through others.
    std::set<std::string> closure(const std::string& target) const {
        std::set<std::string> seen;
        std::vector<std::string> todo{target};
        while (!todo.empty()) {
            const std::string t = todo.back();
            todo.pop_back();
            const auto it = g_.targets.find(t);
            if (it == g_.targets.end()) continue;
            for (const std::string& d : it->second.links)
                if (seen.insert(d).second) todo.push_back(d);
        }
        return seen;
    }

private:
    const Graph& g_;
    std::map<std::string, int> rank_;
    std::map<std::string, std::set<std::string>> fileOwners_, dirOwners_;
};

// The path of a `#include "..."` line, or "".
std::string quotedInclude(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return "";
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || line[i] != '"') return "";
    const size_t end = line.find('"', i + 1);
    return end == std::string::npos ? "" : line.substr(i + 1, end - i - 1);
}

TEST(LayerOrder, EveryLinkGoesToTheSameFolderOrBelow) {
    const Graph g = readGraph();
    ASSERT_GT(g.order.size(), 10u) << TAV_LAYERS_FILE;
    const Layers layers(g);
    std::vector<std::string> wrong;
    int links = 0;
    for (const auto& [name, t] : g.targets) {
        if (outsideLayers(t.folder)) continue;
        if (layers.rank(t.folder) < 0) {
            wrong.push_back(name + " (" + t.folder + ") is in no declared layer");
            continue;
        }
        for (const std::string& d : t.links) {
            const auto dep = g.targets.find(d);
            if (dep == g.targets.end()) continue;
            ++links;
            if (layers.rank(dep->second.folder) > layers.rank(t.folder))
                wrong.push_back(name + " (" + layerOf(t.folder) + "/) links " + d + " (" +
                                layerOf(dep->second.folder) + "/)");
        }
    }
    EXPECT_GT(links, 50);
    EXPECT_TRUE(wrong.empty()) << [&] {
        std::string s = "links against the order:\n";
        for (const std::string& w : wrong) s += "  " + w + "\n";
        return s;
    }();
}

TEST(LayerOrder, EveryIncludeGoesToTheSameFolderOrBelowAndIsLinked) {
    const Graph g = readGraph();
    ASSERT_GT(g.order.size(), 10u) << TAV_LAYERS_FILE;
    const Layers layers(g);
    const std::set<std::string> declared(g.order.begin(), g.order.end());
    std::map<std::string, std::set<std::string>> closures;
    std::set<std::string> upward, unlinked;
    int files = 0, includes = 0;
    for (const std::string& layer : g.order) {
        const fs::path dir = sourceRoot() / layer;
        if (!fs::exists(dir)) continue;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            const fs::path& p = e.path();
            if (p.extension() != ".h" && p.extension() != ".cpp") continue;
            const std::string file = fs::relative(p, sourceRoot()).string();
            const std::set<std::string> from = layers.owners(file);
            if (from.empty()) continue;
            ++files;
            std::istringstream lines(tavFileBytes(p));
            int lineNo = 0;
            for (std::string line; std::getline(lines, line);) {
                ++lineNo;
                const std::string header = quotedInclude(line);
                if (header.empty() || !declared.count(layerOf(header))) continue;
                if (!fs::exists(sourceRoot() / header)) continue;  // generated, or not ours
                ++includes;
                const std::string where = file + ":" + std::to_string(lineNo) + " includes " + header;
                if (layers.rank(header) > layers.rank(file)) {
                    upward.insert(where);
                    continue;
                }
                const std::set<std::string> to = layers.owners(header);
                if (to.empty()) continue;
                // Every library the file is compiled into must link one of
                // the header's.
                for (const std::string& t : from) {
                    if (to.count(t)) continue;
                    auto c = closures.find(t);
                    if (c == closures.end()) c = closures.emplace(t, layers.closure(t)).first;
                    const bool linked = std::any_of(to.begin(), to.end(), [&](const std::string& u) {
                        return c->second.count(u) != 0;
                    });
                    if (!linked) unlinked.insert(where + " but " + t + " links no " + *to.begin());
                }
            }
        }
    }
    EXPECT_GT(files, 500);
    EXPECT_GT(includes, 1000);
    EXPECT_TRUE(upward.empty()) << [&] {
        std::string s = "includes against the order:\n";
        for (const std::string& w : upward) s += "  " + w + "\n";
        return s;
    }();
    EXPECT_TRUE(unlinked.empty()) << [&] {
        std::string s = "includes without the link:\n";
        for (const std::string& w : unlinked) s += "  " + w + "\n";
        return s;
    }();
}

}  // namespace
