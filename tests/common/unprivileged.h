// A part of a test that needs file permissions to refuse (a file without
// read permission, a folder without write permission) runs, when the test
// runs as root (whom permissions do not stop), as the unprivileged user
// nobody. Such a user may not reach the test's own scratch folder: it lies
// in the build tree, and a clone inside a folder only its owner may enter
// keeps everything in it from other users. So the files that user is to
// meet lie in a scratch folder of their own under the system's temporary
// folder, opened to others; when nobody cannot reach even that, or the user
// id cannot be changed, the test skips with the reason.
#pragma once

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A scratch folder that other users may enter and read, removed with what
// it holds when the object ends.
class tavOpenScratch {
public:
    tavOpenScratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavoret-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "no scratch folder could be made in " << std::filesystem::temp_directory_path();
            return;
        }
        path_ = pattern + "/";
        // mkdtemp leaves it to its owner alone.
        if (::chmod(pattern.c_str(), 0755) != 0) ADD_FAILURE() << "the scratch folder " << pattern << " stays closed";
    }
    ~tavOpenScratch() {
        if (path_.empty()) return;
        // A folder the test took the write permission from is given it back,
        // so that what it holds can go.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec)) std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                                                   std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    tavOpenScratch(const tavOpenScratch&) = delete;
    tavOpenScratch& operator=(const tavOpenScratch&) = delete;

    // The folder, with a slash at the end; empty when none could be made.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// For its scope the test runs as the user nobody (its effective user and
// group ids) when it runs as root; as anyone else it stays who it is, whom
// permissions already stop. works() is false, with whyNot(), when it runs
// as root and the user cannot be changed, or the user nobody cannot reach
// the folder the test's files lie in.
class tavAsUnprivileged {
public:
    explicit tavAsUnprivileged(const std::string& folder) {
        if (::geteuid() != 0) return;
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) {
            whyNot_ = "running as root, and there is no user nobody to run as: root reads and writes whatever the "
                      "permissions say, so the refusal cannot be made real";
            return;
        }
        if (::setegid(nobody->pw_gid) != 0) {
            whyNot_ = "running as root, and the group id cannot be changed to nobody's: root reads and writes "
                      "whatever the permissions say, so the refusal cannot be made real";
            return;
        }
        if (::seteuid(nobody->pw_uid) != 0) {
            (void)::setegid(0);
            whyNot_ = "running as root, and the user id cannot be changed to nobody's: root reads and writes "
                      "whatever the permissions say, so the refusal cannot be made real";
            return;
        }
        dropped_ = true;
        struct stat st {};
        if (folder.empty() || ::stat(folder.c_str(), &st) != 0)
            whyNot_ = "the user nobody cannot reach the folder " + folder + " (one of the folders above it is closed "
                      "to other users), so the refusal would be a different one";
    }
    ~tavAsUnprivileged() {
        if (!dropped_) return;
        if (::seteuid(0) != 0 || ::setegid(0) != 0) ADD_FAILURE() << "the root privileges did not come back";
    }
    tavAsUnprivileged(const tavAsUnprivileged&) = delete;
    tavAsUnprivileged& operator=(const tavAsUnprivileged&) = delete;

    bool works() const { return whyNot_.empty(); }
    const std::string& whyNot() const { return whyNot_; }

private:
    bool dropped_ = false;
    std::string whyNot_;
};
