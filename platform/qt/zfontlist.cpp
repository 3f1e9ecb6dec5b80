// The installed faces and their fixed-pitch answers. Loading a font for
// each family costs milliseconds (a Type 1 font is decoded whole), so the
// answers are read from the font files fontconfig lists - the table
// directory and four bytes of the post table - and only a family whose
// files disagree, or cannot be read here, loads its font.
#include "platform/qt/zfontlist.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <set>

#include "platform/qt/zfont.h"
#include "platform/qt/zqt_p.h"

std::vector<std::string> zInstalledFaces() {
    zEnsureApplication();
    std::vector<std::string> faces = {"Times New Roman", "Arial", "Symbol", "Courier New"};
    for (const QString& f : QFontDatabase::families()) {
        std::string name = f.toStdString();
        if (std::find(faces.begin(), faces.end(), name) == faces.end()) faces.push_back(name);
    }
    return faces;
}

namespace {

uint32_t fontFileU32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

std::string lowerFamily(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// One face of a font file fontconfig lists under a family.
struct qFontFileFace {
    std::string foundry, path;
    int index = 0;
    bool type1 = false;  // no tables to read: not fixed, as its font says
};

// The faces' answers (1 fixed, 0 not, or not installed) and what they
// were read from.
struct qFixedPitchCache {
    bool filled = false;
    std::map<std::string, std::vector<qFontFileFace>> files;  // by family, lower case
    std::map<std::string, int> answers;                       // by face
    std::map<std::pair<std::string, int>, int> fileAnswers;   // by file and face index
    std::set<std::string> families;                           // the font database's, lower case
};

qFixedPitchCache& fixedPitchCache() {
    static qFixedPitchCache cache;
    return cache;
}

void fillFontFiles(qFixedPitchCache& c) {
    c.filled = true;
    static bool watching = false;
    if (!watching && qGuiApp) {
        watching = true;
        // New or removed fonts: every answer is taken again.
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp,
                         [] { fixedPitchCache() = qFixedPitchCache{}; });
    }
    FcPattern* all = FcPatternCreate();
    for (const QString& f : QFontDatabase::families()) c.families.insert(lowerFamily(f.toStdString()));
    FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, FC_FOUNDRY, FC_FILE, FC_INDEX, FC_FONTFORMAT, nullptr);
    FcFontSet* set = all && fields ? FcFontList(nullptr, all, fields) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        FcChar8* file = nullptr;
        if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
        qFontFileFace face;
        face.path = reinterpret_cast<const char*>(file);
        int index = 0;
        // The low half is the face in a collection, the high half a
        // variable font's named instance (the same tables).
        if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch) face.index = index & 0xFFFF;
        FcChar8* format = nullptr;
        face.type1 = FcPatternGetString(p, FC_FONTFORMAT, 0, &format) == FcResultMatch && format &&
                     std::string(reinterpret_cast<const char*>(format)) == "Type 1";
        FcChar8* foundry = nullptr;
        if (FcPatternGetString(p, FC_FOUNDRY, 0, &foundry) == FcResultMatch && foundry)
            face.foundry = reinterpret_cast<const char*>(foundry);
        // Every name of the family: the font database knows a face by any.
        FcChar8* family = nullptr;
        for (int k = 0; FcPatternGetString(p, FC_FAMILY, k, &family) == FcResultMatch && family; ++k)
            c.files[lowerFamily(reinterpret_cast<const char*>(family))].push_back(face);
    }
    if (set) FcFontSetDestroy(set);
    if (fields) FcObjectSetDestroy(fields);
    if (all) FcPatternDestroy(all);
}

// The files that may hold the font drawn for a family as the font database
// names it: "Name [Foundry]" where two foundries share a name.
std::vector<const qFontFileFace*> fontFilesOf(const qFixedPitchCache& c, const std::string& family) {
    std::vector<const qFontFileFace*> out;
    const std::size_t open = family.rfind(" [");
    if (open != std::string::npos && family.size() > open + 3 && family.back() == ']') {
        const std::string foundry = family.substr(open + 2, family.size() - open - 3);
        auto it = c.files.find(lowerFamily(family.substr(0, open)));
        if (it != c.files.end())
            for (const qFontFileFace& f : it->second)
                if (f.foundry == foundry) out.push_back(&f);
        if (!out.empty()) return out;
    }
    auto it = c.files.find(lowerFamily(family));
    if (it != c.files.end())
        for (const qFontFileFace& f : it->second) out.push_back(&f);
    return out;
}

}  // namespace

int zFontFileFixedPitch(const std::string& path, int index) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    // Few reads, each straight from the file: the pass reads the heads of
    // every installed font file.
    auto readAt = [fd](long at, unsigned char* out, std::size_t n) {
        return at >= 0 && ::pread(fd, out, n, off_t(at)) == ssize_t(n);
    };
    int answer = -1;
    unsigned char head[12];
    if (readAt(0, head, sizeof head)) {
        long directory = 0;
        const uint32_t tag = fontFileU32(head);
        bool sfnt = tag == 0x00010000u || tag == 0x4F54544Fu /* OTTO */ || tag == 0x74727565u /* true */;
        if (tag == 0x74746366u /* ttcf */) {
            unsigned char at[4];
            const uint32_t faces = fontFileU32(head + 8);
            if (index >= 0 && uint32_t(index) < faces && readAt(12 + 4L * index, at, 4)) {
                directory = long(fontFileU32(at));
                sfnt = readAt(directory, head, sizeof head);
            }
        } else if (head[0] == 0x80 && head[1] == 0x01) {
            answer = 0;  // a Type 1 font in segments: no tables
        } else if (head[0] == '%' && head[1] == '!') {
            answer = 0;  // a Type 1 font in text
        }
        const std::size_t tables = std::size_t(head[4] << 8 | head[5]);
        std::vector<unsigned char> records(16 * tables);
        if (sfnt && readAt(directory + 12, records.data(), records.size())) {
            answer = 0;
            for (std::size_t t = 0; t < tables; ++t) {
                const unsigned char* record = records.data() + 16 * t;
                if (fontFileU32(record) != 0x706F7374u /* post */) continue;
                // As the font loaded for the face reads it: a table of at
                // least 16 bytes, its word at 12 not zero.
                unsigned char fixed[4];
                if (fontFileU32(record + 12) < 16) break;
                if (readAt(long(fontFileU32(record + 8)) + 12, fixed, 4)) answer = fontFileU32(fixed) != 0 ? 1 : 0;
                else answer = -1;
                break;
            }
        }
    }
    ::close(fd);
    return answer;
}

bool zIsFixedPitchFace(const std::string& face) {
    zEnsureApplication();
    qFixedPitchCache& c = fixedPitchCache();
    if (!c.filled) fillFontFiles(c);
    auto known = c.answers.find(face);
    if (known != c.answers.end()) return known->second == 1;
    const std::string family = zFont::familyFor(face);
    int answer = 0;
    // Asking the font database about each name costs a search of its
    // aliases; the names it lists are installed.
    if (c.families.count(lowerFamily(family)) || QFontDatabase::hasFamily(QString::fromStdString(family))) {
        answer = -1;
        for (const qFontFileFace* f : fontFilesOf(c, family)) {
            const std::pair<std::string, int> key{f->path, f->index};
            auto it = c.fileAnswers.find(key);
            if (it == c.fileAnswers.end())
                it = c.fileAnswers.emplace(key, f->type1 ? 0 : zFontFileFixedPitch(f->path, f->index)).first;
            const int a = it->second;
            if (a < 0 || (answer >= 0 && a != answer)) {
                answer = -1;
                break;
            }
            answer = a;
        }
        // Files that disagree or say nothing: the font drawn for the family
        // answers itself.
        if (answer < 0) {
            answer = 0;
            for (const zFontDesc& d : zFont::enumerate(face)) answer = (d.pitchAndFamily & 3) == zFIXED_PITCH;
        }
    }
    c.answers[face] = answer;
    return answer == 1;
}
