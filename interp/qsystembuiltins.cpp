// CLOCK, TIME, SYSTEM, DIRECTORY and BITMAP. None of them changes the
// process's working directory: DIRECTORY keeps the program's folder in the
// executor (runName, which the file statements use), SYSTEM's child enters
// it by itself, BITMAP names its file from it. Pictures are decoded by the
// image service of platform/qimage.h. None folds floating-point status.
// The folder is kept as the system names it (UTF-8); the program's names
// and commands (1252) are converted as they leave (qNameToSystem).
#include "interp/qsystembuiltins.h"

#include "foundation/qmemory.h"
#include "output/qprogramoutput.h"
#include "interp/qbuiltinframe.h"
#include "platform/qimage.h"
#include "platform/qwin1252.h"
#include "values/qruntimeerror.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using F = qBuiltinFrame;

// A String scalar argument: 36, 26, 25, 8.
bool stringScalar(F& f) {
    if (!f.check(0, F::Defined)) return false;
    if (f.arg(0)->type != VT_STRING) return f.error(RTE_TYPE, f.arg(0));
    return f.check(0, F::Scalar);
}

// path named relative to the folder, unless it is absolute.
std::string inFolder(const std::string& folder, const std::string& path) {
    if (path.empty() || path[0] == '/' || folder.empty()) return path;
    return folder.back() == '/' ? folder + path : folder + '/' + path;
}

}  // namespace

std::string qTimeText(std::time_t t) {
    std::tm local{};
    if (!localtime_r(&t, &local)) return std::string();
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                                local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

int qRunCommand(const std::string& cmd, const std::string& folder) {
    // What the program wrote before must reach the terminal before what the
    // command writes.
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::fflush(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    if (!folder.empty() && posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    const char* argv[] = {"sh", "-c", cmd.c_str(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void builtinClock(qExecutor& ex) {
    if (ex.errorCode > RTE_LAST_WARNING) return;
    F f(ex, 0);
    qVar* r = f.newScalar(VT_REAL);
    if (!r) return;
    r->data->setReal(static_cast<double>(ex.clock->sinceStart()));
    f.pushTemp(r);  // 36 when the stack is full
}

void builtinTime(qExecutor& ex) {
    if (ex.errorCode > RTE_LAST_WARNING) return;
    F f(ex, 0);
    qVar* r = f.newTemp(VT_STRING, 0, nullptr);
    if (!r) return;
    r->data->setString(qTimeText(ex.clock->calendarTime()));
    f.pushTemp(r);  // 36 when the stack is full
}

void builtinSystem(qExecutor& ex) {
    F f(ex, 1);
    if (f.pending()) return f.finish();
    ex.errorVarName = nullptr;
    qVar* r = f.newScalar(VT_REAL);
    if (!r) return f.finish();
    double status = -1.0;
    if (stringScalar(f)) {
        if (ex.outputDocument) {
            qMemWindowScope window;
            ex.outputDocument->updateNow();
        }
        // A command holding a byte 0 would run only the part before it, one
        // holding a character 1252 lacks another command: neither runs.
        std::string command;
        if (qNameToSystem(f.arg(0)->data->stringValue(), command))
            status = static_cast<double>(qRunCommand(command, ex.runName));
        else
            ex.refuseName(f.arg(0)->data->stringValue(), "command");
    }
    if (f.pending()) {
        f.discard(r);
        return f.finish();
    }
    r->data->setReal(status);
    f.place(r);
}

void builtinDirectory(qExecutor& ex) {
    F f(ex, 1);
    if (!f.pending()) {
        ex.errorVarName = nullptr;
        if (stringScalar(f)) {
            std::string path;
            if (qHoldsLackedChar(f.arg(0)->data->stringValue())) {
                ex.refuseName(f.arg(0)->data->stringValue(), "name");
            } else if (!qNameToSystem(f.arg(0)->data->stringValue(), path) || path.empty()) {
                f.error(RTE_PATH_NOT_FOUND);
            } else {
                std::string folder = inFolder(ex.runName, path);
                if (folder.back() != '/') folder.push_back('/');
                // The new folder holds even when it cannot be entered, so
                // that later file statements fail with their own error
                // instead of writing into the old folder.
                ex.runName = folder;
                struct stat st;
                if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(folder.c_str(), X_OK) != 0)
                    f.error(RTE_PATH_NOT_FOUND);
            }
        }
    }
    f.dropAll();
}

void builtinBitmap(qExecutor& ex) {
    F f(ex, 1);
    if (f.pending()) return f.finish();
    ex.errorVarName = nullptr;
    if (!stringScalar(f)) return f.finish();
    const qVar* name = f.arg(0);
    std::string file;
    qPixelImage image;
    qImageService* images = qImages();
    if (qHoldsLackedChar(name->data->stringValue())) {
        ex.refuseName(name->data->stringValue(), "name");
        return f.finish();
    }
    if (!qNameToSystem(name->data->stringValue(), file) || file.empty() || !images ||
        !images->load(inFolder(ex.runName, file), image) || image.width <= 0 || image.height <= 0) {
        f.error(RTE_FILE_OPEN, name);
        return f.finish();
    }
    if (static_cast<uint32_t>(image.width) > qMaxExtent || static_cast<uint32_t>(image.height) > qMaxExtent) {
        f.error(RTE_CAPACITY_EXCEEDED, name);
        return f.finish();
    }
    const uint32_t dims[2] = {static_cast<uint32_t>(image.height), static_cast<uint32_t>(image.width)};
    qVar* r = f.newTemp(VT_REAL, 2, dims);
    if (!r) return f.finish();
    r->data->bitmapToArrays(image, r->dims, &ex.errorCode);
    if (f.pending()) {
        f.discard(r);
        return f.finish();
    }
    f.place(r);
}
