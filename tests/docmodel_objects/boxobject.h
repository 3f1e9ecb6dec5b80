// A small object kind for the tests of the object base, the object table
// and the line engine: a filled box of a given size in millimetres with a
// colour of its own in its stored forms. It measures itself from the
// document's scales (printer measures for the printer display, window
// measures for the current one) and paints a filled rectangle.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "docmodel/objects/qobject.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qrtfout.h"
#include "foundation/qstream.h"
#include "platform/qt/zdisplay.h"

class qBoxObject : public qObject {
public:
    // For a document (null: a temporary that only reads and drops data).
    explicit qBoxObject(qDocInfo* info) : info_(info) {}
    qBoxObject(qDocInfo* info, double widthMm, double heightMm, zColor color = zRGB(0, 0, 255))
        : color(color), info_(info) {
        width_ = widthMm;
        height_ = heightMm;
    }

    ~qBoxObject() override { ++destroyed; }

    zColor color = zRGB(0, 0, 255);
    static inline int destroyed = 0;  // boxes destroyed so far
    // The kind letter the box answers (the test registers it under that).
    static inline char letter = 'G';
    int paints = 0;
    int bound = 0;
    int settingsLength = -1;                // of the last settings block applied
    qExModule* settingsModule = nullptr;    // the module it was bound in
    std::string usedVariable;  // "function:name" or ":name"

    char kindLetter() override { return letter; }
    void kindName(std::string& out) override { out += "Box"; }
    int editInDialog(zWindow*, qTape&, qTape&, qExModule*, int) override { return 0; }
    void loadSettings(const uint8_t*, int length, qExModule* module) override {
        settingsLength = length;
        settingsModule = module;
    }
    int isViewer() override { return !usedVariable.empty(); }
    void bindVariables(qExModule*) override { ++bound; }
    int usesVariable(const char* function, const char* name) override {
        return usedVariable == std::string(function ? function : "") + ":" + name;
    }

    int pixelWidth(zDisplay* d) override { return onWindow(d) ? px(width_, info_->xScale) : px(width_, info_->printerXScale); }
    int pixelHeight(zDisplay* d) override {
        return onWindow(d) ? px(height_, info_->yScale) : px(height_, info_->printerYScale);
    }
    void computeExtents(int& printerWidth, int& printerAscent, int& printerDescent, int& displayWidth,
                        int& displayDescent) override {
        printerWidth = px(width_, info_->printerXScale);
        printerAscent = px(height_, info_->printerYScale);
        printerDescent = 0;
        displayWidth = px(width_, info_->xScale);
        displayDescent = 0;
    }
    void paint(int x, int bottom, int widthPx, int heightPx, int, const qDrawTarget& target, int) override {
        ++paints;
        if (!target.display) return;
        target.display->acquire();
        target.display->fillRect({x, bottom - heightPx, x + widthPx, bottom}, color);
        if (isSelected()) drawSelectionFrame(*target.display, x, x + widthPx, bottom - heightPx, bottom, widthPx, heightPx);
        target.display->release();
    }

    int read(qFileStream& s) override {
        if (!qObject::read(s)) return 0;
        s.readValue(color);
        return s.good();
    }
    int write(qFileStream& s) override {
        if (!qObject::write(s)) return 0;
        s.writeValue(color);
        return s.good();
    }
    void readFromTape(qTape& t) override {
        qObject::readFromTape(t);
        t.readRaw(color);
    }
    void writeToTape(qTape& t) override {
        qObject::writeToTape(t);
        t.writeRaw(color);
    }
    int tapeSize() override { return qObject::tapeSize() + 4; }

    // A picture of the box recorded at 96 dpi, written as an RTF picture.
    int writeRtf(qRtfOut& out) override {
        const int w = px(width_, 96 / 25.4), h = px(height_, 96 / 25.4);
        qMetafilePict pict;
        pict.metafile = std::make_unique<zMetafile>();
        {
            zRecordDisplay rec(*pict.metafile, {0, 0, w, h});
            rec.acquire();
            rec.fillRect({0, 0, w, h}, color);
            rec.release();
        }
        pict.xExt = int(std::lround(width_ * 100));
        pict.yExt = int(std::lround(height_ * 100));
        return writeRtfPicture(out, pict, int(std::lround(width_ * 56.69291338582678)),
                               int(std::lround(height_ * 56.69291338582678)), 100, 100);
    }

    qDocInfo* info() const { return info_; }

private:
    static int px(double mm, double scale) { return int(std::lround(mm * scale)); }
    static bool onWindow(zDisplay* d) { return d && d->kind() == zDisplayKind::Window; }
    qDocInfo* info_;
};
