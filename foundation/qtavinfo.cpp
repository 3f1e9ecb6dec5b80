/*
 * Finds the user's folders and keeps the settings file: recent files, open programs with their
 * module tabs, and the run limits. Both constructors end in load, which searches the file from its
 * start for each section and fills the public fields; writeSections puts them back through the
 * lists' own line writers. beginRewrite creates pending_, and until commitRewrite takes it away,
 * writeIniFile and appendSetting write into that memory instead of the file. Without it,
 * writeIniFile runs the whole cycle itself and appendSetting adds to the file directly.
 */
#include "foundation/qtavinfo.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "foundation/qfilename.h"
#include "foundation/qmemory.h"

std::string qHomeFolder() {
    std::string home;
    const char* variable = std::getenv("HOME");
    if (variable && variable[0] == '/') {
        home = variable;
    } else {
        // getpwuid answers null for a user without an entry. Its record lies in static storage
        // that a later call may overwrite, so the path is copied out at once.
        struct passwd* pw = getpwuid(getuid());
        if (pw && pw->pw_dir && pw->pw_dir[0] == '/') home = pw->pw_dir;
    }
    if (!home.empty() && home.back() != '/') home.push_back('/');
    return home;
}

std::string qXdgFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    std::string folder;
    if (value && value[0] == '/') {
        folder = value;
    } else {
        folder = qHomeFolder();
        if (folder.empty()) return folder;
        folder += underHome;
    }
    // back() needs a non-empty text: the variable's value starts with '/', and an empty home
    // folder has already returned.
    if (folder.back() != '/') folder.push_back('/');
    return folder;
}

bool qIsStorablePath(const std::string& path) {
    return !path.empty() && path.find_first_of("\r\n") == std::string::npos;
}

namespace {

// One whole line without its line break (a "\r\n" written elsewhere ends a
// line too). False at the end of the file with nothing read.
bool readLine(std::FILE* f, std::string& line) {
    line.clear();
    // An int, so that EOF stays distinct from the byte 0xFF. any is set before the line break is
    // tested, so an empty line answers true and differs from the end of the file.
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

bool writeLine(std::FILE* f, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fputc('\n', f) != EOF;
}

}  // namespace

// ---- qLastFiles ----

bool qLastFiles::add(const char* path) {
    if (!path) return false;
    return add(std::string(path));
}

bool qLastFiles::add(const std::string& path) {
    if (!qIsStorablePath(path)) return false;
    int32_t found = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (slots[order[i]] == path) {
            found = i;
            break;
        }
    }
    int32_t position;
    if (found >= 0) {
        position = found;
    } else {
        // order stays a permutation of the slot numbers, with the free slots after the first count
        // entries. With count 3 and order 0 1 2 3 4, a new path raises count to 4, goes into slot
        // 3 and leaves 3 0 1 2 4. The next one takes slot 4; after that the last slot in the order
        // is overwritten.
        if (count < maxFiles) ++count;
        // The last position of the order: the least recent file when the
        // list is full, else a free slot.
        position = count - 1;
        slots[order[position]] = path;
    }
    int32_t slot = order[position];
    for (int32_t i = position; i > 0; --i) order[i] = order[i - 1];
    order[0] = slot;
    return true;
}

const std::string& qLastFiles::at(int32_t position) const {
    if (position < 0 || position >= count) return empty_;
    return slots[order[position]];
}

void qLastFiles::buildRecentMenu(qMenu& menu, int firstId, const char* path) {
    if (path && !qIsStorablePath(path)) return;
    if (!path && count == 0) return;
    // This has to be decided before add raises count, since an empty list is the sign that the
    // menu has no separator yet.
    if (!path || count == 0) menu.appendSeparator();
    if (path) {
        add(path);
        // Deletes upwards until an id is missing, so the ids right after the entries must not
        // belong to other menu items.
        for (int id = firstId; menu.hasItem(id); ++id) menu.deleteItem(id);
    }
    // Ends where at() answers the empty text past the count, which works because add and load
    // store no empty path.
    for (int32_t i = 0; !at(i).empty(); ++i) {
        std::string text = "&";
        text += std::to_string(i + 1);
        text += ' ';
        text += at(i);
        menu.appendItem(firstId + i, text);
    }
}

void qLastFiles::writeLines(std::FILE* stream) const {
    for (int32_t i = 0; i < count; ++i) {
        if (qIsStorablePath(at(i))) writeLine(stream, at(i));
    }
}

// ---- qLastPrograms ----

bool qLastPrograms::append(const std::string& path, const qOpenTabs& open) {
    if (count < 0 || count >= maxPrograms || !qIsStorablePath(path)) return false;
    tabs[count] = open;
    slots[count++] = path;
    return true;
}

void qLastPrograms::writeTabLines(std::FILE* stream) const {
    // count is a public field, so it is clamped to the arrays' bounds before it is used as a
    // limit.
    int32_t n = count < 0 ? 0 : (count > maxPrograms ? maxPrograms : count);
    for (int32_t i = 0; i < n; ++i) {
        // Line for line beside [programs], which leaves out what it cannot keep.
        if (qIsStorablePath(slots[i])) tabs[i].writeLines(stream);
    }
}

// ---- qOpenTabs ----

void qOpenTabs::writeLines(std::FILE* stream) const {
    // A path read back as a header would end the section early.
    const auto keepable = [](const std::string& path) { return qIsStorablePath(path) && path[0] != '['; };
    std::vector<const std::string*> kept;
    // -1 and -2 are kept as they are; a module's number is counted again among the paths kept. For
    // "/a", "[b", "/c" with shown 3, the middle path is dropped and the first line reads "2 2". If
    // the shown module itself is dropped, 0 stays.
    int32_t shownKept = shown < 0 && shown >= -2 ? shown : 0;
    for (std::size_t i = 0; i < modules.size() && static_cast<int32_t>(kept.size()) < maxModules; ++i) {
        if (!keepable(modules[i])) continue;
        kept.push_back(&modules[i]);
        if (shown == static_cast<int32_t>(i) + 1) shownKept = static_cast<int32_t>(kept.size());
    }
    writeLine(stream, std::to_string(kept.size()) + " " + std::to_string(shownKept));
    for (const std::string* path : kept) writeLine(stream, *path);
}

bool qOpenTabs::readLines(std::FILE* stream) {
    std::string line;
    if (!readLine(stream, line) || line.empty() || line[0] == '[') return false;
    char* end = nullptr;
    const long n = std::strtol(line.c_str(), &end, 10);
    // The second number starts where the first ended: in "2 1", strtol skips the space. If either
    // number is missing, end equals rest and the line is refused, as is text after the second
    // number. Values too large for a long are clamped by strtol and fail the range test.
    const char* rest = end;
    const long part = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0' || n < 0 || n > maxModules || part < -2 || part > n) return false;
    // Collected aside, so a group that breaks off halfway leaves modules and shown unchanged.
    std::vector<std::string> paths;
    for (long i = 0; i < n; ++i) {
        if (!readLine(stream, line) || !qIsStorablePath(line) || line[0] == '[') return false;
        paths.push_back(line);
    }
    modules = std::move(paths);
    shown = static_cast<int32_t>(part);
    return true;
}

int32_t qLastPrograms::writeLines(std::FILE* stream) const {
    int32_t n = count < 0 ? 0 : (count > maxPrograms ? maxPrograms : count);
    for (int32_t i = 0; i < n; ++i) {
        if (qIsStorablePath(slots[i])) writeLine(stream, slots[i]);
    }
    return count;
}

// ---- sections ----

int findIniSection(std::FILE* stream, const char* name) {
    if (!stream || !name) return 0;
    // Each search starts over, so sections may stand in the file in any order. When a name occurs
    // twice, the first one counts.
    std::rewind(stream);
    std::string line;
    while (readLine(stream, line)) {
        if (line.empty() || line[0] != '[') continue;
        std::string::size_type close = line.find(']');
        if (close == std::string::npos) continue;
        if (std::string_view(line).substr(1, close - 1) == name) return 1;
    }
    return 0;
}

// ---- qTavInfo ----

qTavInfo::qTavInfo() : installDirectory(executableDirectory()), settingsFile(defaultSettingsFile()) { load(); }

qTavInfo::qTavInfo(const std::string& installDir, const std::string& settingsPath)
    : installDirectory(installDir), settingsFile(settingsPath) {
    if (!installDirectory.empty() && installDirectory.back() != '/') installDirectory.push_back('/');
    load();
}

std::string qTavInfo::executableDirectory() {
    std::string target(4096, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", target.data(), target.size());
        if (n < 0) return "./";
        // readlink cuts a long path without telling, so a completely filled buffer may hold a
        // truncated one; it is doubled and read again.
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            break;
        }
        target.resize(target.size() * 2);
    }
    qFileName exe(nullptr, target.c_str());
    std::string folder = exe.folder();
    return folder.empty() ? std::string("./") : folder;
}

std::string qTavInfo::defaultSettingsFile() {
    const std::string base = qXdgFolder("XDG_CONFIG_HOME", ".config");
    if (base.empty()) return std::string();
    return base + qProductWord + "/" + qProductWord + ".ini";
}

// Fills the lists from their current count, so it expects a freshly constructed object. A file
// that cannot be opened leaves the defaults.
void qTavInfo::load() {
    if (settingsFile.empty()) return;
    std::FILE* f = std::fopen(settingsFile.c_str(), "r");
    if (!f) return;
    std::string line;
    if (findIniSection(f, "lastfiles")) {
        // Slot i takes the i-th line; the order stays 0..4, so the first
        // line is the most recent file.
        // A line that is no path the file can hold (a carriage return
        // inside it) is passed over: the list read is the list written.
        while (lastFiles.count < qLastFiles::maxFiles && readLine(f, line)) {
            if (line.empty() || line[0] == '[') break;
            if (qIsStorablePath(line)) lastFiles.slots[lastFiles.count++] = line;
        }
    }
    if (findIniSection(f, "programs")) {
        while (programs.count < qLastPrograms::maxPrograms && readLine(f, line)) {
            if (line.empty() || line[0] == '[') break;
            if (qIsStorablePath(line)) programs.slots[programs.count++] = line;
        }
    }
    // The tabs go with the programs line for line; from a group that does
    // not read on, the programs open with their main module alone.
    if (findIniSection(f, "tabs")) {
        // Stops at the first group that fails, because the stream then no longer stands at the
        // start of a group; the remaining programs keep empty tabs.
        for (int32_t i = 0; i < programs.count && programs.tabs[i].readLines(f); ++i) {
        }
    }
    if (findIniSection(f, "memory") && readLine(f, line) && (line.empty() || line[0] != '[')) memoryLimit = line;
    // A count that does not read as one (or a negative one) means one
    // thread per core, as a missing section does.
    if (findIniSection(f, "threads") && readLine(f, line)) {
        char* end = nullptr;
        const long n = std::strtol(line.c_str(), &end, 10);
        // Text after the number is ignored, so "8 x" gives 8; 0 or 2000 leaves workThreads at 0.
        if (end != line.c_str() && n > 0 && n <= 1024) workThreads = static_cast<int32_t>(n);
    }
    std::fclose(f);
}

std::uint64_t qTavInfo::memoryBudget() const {
    std::uint64_t bytes = 0;
    if (qParseMemorySize(memoryLimit, &bytes)) return bytes;
    return 0;
}

void qTavInfo::readSetting(const char* name, char* buffer, int size) const {
    if (!buffer || size <= 0) return;
    std::string value;
    if (!readSetting(name, value)) return;
    // One byte is kept for the NUL: with size 10, at most 9 characters are copied.
    std::size_t n = value.size() < static_cast<std::size_t>(size - 1) ? value.size() : static_cast<std::size_t>(size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
}

bool qTavInfo::readSetting(const char* name, std::string& value) const {
    if (settingsFile.empty() || !name) return false;
    std::FILE* f = std::fopen(settingsFile.c_str(), "r");
    if (!f) return false;
    bool found = findIniSection(f, name) != 0;
    if (found) {
        std::string line;
        if (!readLine(f, line) || (!line.empty() && line[0] == '[')) line.clear();
        value = line;
    }
    std::fclose(f);
    return found;
}

std::FILE* qTavInfo::openForWriting(const char* mode) const {
    if (settingsFile.empty()) return nullptr;
    std::filesystem::path folder = std::filesystem::path(settingsFile).parent_path();
    if (!folder.empty()) {
        // A failure here is not reported, since the fopen below then fails as well.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }
    return std::fopen(settingsFile.c_str(), mode);
}

// The new file in memory (a stream that the section writers write to).
struct qTavInfo::Pending {
    // open_memstream writes through the addresses of text and size, so both are declared, and thus
    // initialised, before stream. Their values are current only after a flush or close.
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* stream = nullptr;
    Pending() : stream(open_memstream(&text, &size)) {}
    ~Pending() {
        // The stream is closed first because closing may still update text; the block then belongs
        // to us and goes back with free.
        if (stream) std::fclose(stream);
        std::free(text);
    }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
};

bool qTavInfo::appendSetting(const char* name, const char* value) const {
    if (!name || !value) return false;
    std::string n(name), v(value);
    // A line break would split the header or the value line and the section
    // would read back as something else.
    if (n.empty() || n.find_first_of("[]\r\n") != std::string::npos) return false;
    if (v.find_first_of("\r\n") != std::string::npos) return false;
    if (pending_) return pending_->stream && writeLine(pending_->stream, "[" + n + "]") && writeLine(pending_->stream, v);
    std::FILE* f = openForWriting("a");
    if (!f) return false;
    bool ok = writeLine(f, "[" + n + "]") && writeLine(f, v);
    // The lines may still be in the C library's buffer, so the close decides whether they were
    // written.
    if (std::fclose(f) != 0) ok = false;
    return ok;
}

// The lists' writers do not report failures; ferror at the end catches them. "&& ok" stands last
// so that a section is still written after an earlier failure.
bool qTavInfo::writeSections(std::FILE* f) const {
    bool ok = writeLine(f, "[lastfiles]");
    lastFiles.writeLines(f);
    ok = writeLine(f, "[programs]") && ok;
    programs.writeLines(f);
    if (programs.count > 0) {
        ok = writeLine(f, "[tabs]") && ok;
        programs.writeTabLines(f);
    }
    if (!memoryLimit.empty() && memoryLimit.find_first_of("\r\n") == std::string::npos)
        ok = writeLine(f, "[memory]") && writeLine(f, memoryLimit) && ok;
    if (workThreads > 0) ok = writeLine(f, "[threads]") && writeLine(f, std::to_string(workThreads)) && ok;
    return ok && !std::ferror(f);
}

bool qTavInfo::writeIniFile() const {
    if (pending_) return pending_->stream && writeSections(pending_->stream);
    beginRewrite();
    if (!pending_->stream || !writeSections(pending_->stream)) {
        // Without this, a later appendSetting would go into the abandoned buffer instead of the
        // file.
        pending_.reset();
        return false;
    }
    return commitRewrite();
}

void qTavInfo::beginRewrite() const { pending_ = std::make_shared<Pending>(); }

namespace {
bool fail(std::string* reason, int error) {
    if (reason) *reason = std::strerror(error);
    return false;
}
}  // namespace

bool qTavInfo::commitRewrite(std::string* reason) const {
    // Taken out first, so the rewrite is over whatever the outcome; after a failure the caller has
    // to begin and collect again.
    std::shared_ptr<Pending> p = std::move(pending_);
    pending_.reset();
    // The flush brings text and size up to date. A commit without a beginRewrite ends here too.
    if (!p || !p->stream || std::fflush(p->stream) != 0 || std::ferror(p->stream)) return fail(reason, ENOMEM);
    if (settingsFile.empty()) return fail(reason, ENOENT);
    std::filesystem::path folder = std::filesystem::path(settingsFile).parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }
    // The same folder means the same file system, which rename needs in order to replace the file
    // in one step.
    std::string temp = settingsFile + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return fail(reason, errno);
    // The file keeps its permissions; a new one gets the usual ones.
    struct stat st;
    // mkstemp creates the file readable and writable by its owner alone. The mask strips the file
    // type from st_mode.
    fchmod(fd, stat(settingsFile.c_str(), &st) == 0 ? st.st_mode & 07777 : 0644);
    // The error code is passed in by value because close and unlink may change errno.
    auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(reason, error);
    };
    const char* at = p->text;
    std::size_t left = p->size;
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        // write may take fewer bytes than asked, hence the loop; an answer of 0 sets no errno, so
        // ENOSPC stands in.
        if (n <= 0) return abandon(n < 0 ? errno : ENOSPC);
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (::fsync(fd) != 0) return abandon(errno);
    // Does not go through abandon, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return fail(reason, error);
    }
    if (std::rename(temp.c_str(), settingsFile.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return fail(reason, error);
    }
    return true;
}
