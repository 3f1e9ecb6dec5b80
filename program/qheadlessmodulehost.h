// qHeadlessModuleHost: the module host of a program without a window
// (tavrun, tools, fuzz targets): it knows the program's folder and makes
// window-free module texts; there is nothing to show, release or tell.
#pragma once

#include <memory>
#include <string>

#include "program/qmodulehost.h"
#include "program/qtextrecord.h"

class qHeadlessModuleHost : public qModuleHost {
public:
    std::string folder;  // the program's folder, ending in '/'

    void releaseModuleEditor(qModuleEditor*, qModuleEntry*) override {}
    void forgetCompiledModule(qProc*) override {}
    void removeModuleMessages(qModule*) override {}
    void getFolder(std::string& out) override { out = folder; }
    void setWaitCursor(bool) override {}
    void showStatusMessage(const std::string&) override {}
    std::unique_ptr<qModuleEditor> makeModuleEditor() override { return std::make_unique<qTextRecord>(); }
    void setRelativeModules(int) override {}
    int panesFlag() override { return 1; }
};
