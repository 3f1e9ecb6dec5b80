// qPicture: a picture a Report, Draft or stand-alone document embeds (kind
// letter 'P') - a bitmap or a recording of display calls, held in the
// document (embedded) or read again from its file whenever the document is
// read (linked). A linked bitmap whose name ends in a number heads a
// numbered series of files and can be played in the document, one file a
// frame, driven by the editor's idle passes.
//
// A bitmap is kept in the stored form it came in (qDib: a DIB read from a
// document or a .bmp file is written back byte for byte) and as a toolkit
// bitmap to draw. A recording is the object's metafile record, kept in its
// byte form (zMetafile::bytes) in files and on tapes; a recording file is a
// placeable header followed by that byte form. On screen the picture draws
// through a cached bitmap of its size there; a bitmap shown at its own
// pixel size is its own cache.
//
// The object is spread over qpicture*.cpp: the object, its files, sizes
// and painting (qpicture.cpp), the stored forms and RTF (qpicturestore.cpp),
// the Picture dialog (qpicturedlg.cpp) and Insert Picture
// (qpictureinsert.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "docmodel/objects/qobject.h"
#include "objects/window/qpicturedib.h"

class qDocInfo;
class qFileStream;
class qTape;
class zWindow;

class qPicture : public qObject {
public:
    enum Kind : int8_t { BITMAP = 0, SEQUENCE = 1, RECORDING = 2, EMPTY = -1 };
    // The key of a placeable recording file's header.
    static constexpr uint32_t PLACEABLE_KEY = 0x9AC6CDD7u;
    static constexpr int PLACEABLE_HEADER = 22;
    // Idle ticks between two frames of a playing sequence.
    static constexpr int TICKS_PER_FRAME = 32;

    int8_t kind = EMPTY;
    std::string path;  // the linked file; empty: embedded
    std::unique_ptr<zBitmap> bitmap;  // kinds 0 and 1; null when none is loaded
    qDib dib;  // the bitmap's stored form; empty: made from the bitmap when written
    int32_t printerWidth = 0, printerHeight = 0, screenWidth = 0, screenHeight = 0;
    std::string framePrefix, frameSuffix;
    int16_t firstFrame = 0;
    int16_t currentFrame = -1;
    int16_t tickCounter = 0;

    // From a bitmap (taken): kind 0, its natural size fitted to the page.
    qPicture(qDocInfo* info, std::unique_ptr<zBitmap> taken);
    // From a recording (taken; null: none): kind 2, sized by its extents
    // (pasted ones without a size get a default size), fitted to the page.
    qPicture(qDocInfo* info, std::unique_ptr<qMetafilePict> recording);
    // Insert Picture: the file dialog, loading, fitting and the embed
    // question; kind EMPTY when nothing is to be inserted.
    qPicture(zWindow* owner, qDocInfo* info);
    // Empty, for the readers (info null: a temporary).
    explicit qPicture(qDocInfo* info);
    ~qPicture() override;

    qDocInfo* docInfo() const { return info_; }
    // Whether the cache is the bitmap itself (shown at its own pixel size).
    bool cacheIsBitmap() const { return cacheIsBitmap_; }

    // Natural size in mm: a bitmap's pixels at the document's display
    // resolution, a recording's extents; false (sizes unchanged) for none.
    bool naturalSize(double& widthMm, double& heightMm) const;
    // Shrinks the size, shape kept, into the page's printable area.
    void fitToPage();
    // Loads a bitmap file (by content) as the bitmap and the cache; false,
    // nothing changed, when it is no image of at least 1 x 1 pixel.
    bool loadBitmapFile(const std::string& name);
    // Loads a placeable recording file as the record; false, nothing
    // changed, when it cannot be read or holds no recording of ours.
    bool loadMetafileFile(const std::string& name);
    // Clears the bitmap and loads the linked file again by kind.
    void reloadLinkedFile();
    // Kind 0 becomes 1 when the next-numbered file exists.
    void detectSequence();
    // Starts playing from the number the path ends in.
    void startSequence();
    // Draws the current frame's file (else the first's) into the rectangle.
    void drawFrame(zDisplay& display, int left, int bottom, int width, int height);
    // Forgets the cached rendering (the bitmap stays).
    void dropCache();

    int isNotPicture() override { return 0; }
    void select() override;
    void deselect() override;
    char kindLetter() override { return 'P'; }
    int isBitmap() override { return bitmap != nullptr && !bitmap->isNull(); }
    int isPlayable() override { return kind == SEQUENCE; }
    void resetCounter() override { startSequence(); }
    int countTick(zWinDisplay* window, const zRect& objectRect, const zRect& visibleRect) override;
    void overdraw(int left, int bottom, int width, int height, const qDrawTarget& target) override;
    int pixelWidth(zDisplay* display) override;
    int pixelHeight(zDisplay* display) override;
    void computeExtents(int& printerWidthOut, int& printerAscent, int& printerDescent, int& displayWidth,
                        int& displayDescent) override;
    void kindName(std::string& out) override;
    int editInDialog(zWindow* parent, qTape& before, qTape& after, qExModule* module, int standalone) override;
    void paint(int x, int bottom, int widthPx, int heightPx, int descent, const qDrawTarget& target,
               int equationNumber) override;
    // A non-empty record whose first byte is not 0 drops the cache.
    void loadSettings(const uint8_t* bytes, int length, qExModule* module) override;
    void invalidateCache() override { dropCache(); }

    int read(qFileStream& stream) override;
    int write(qFileStream& stream) override;
    int writeFrozen(qFileStream& stream) override { return write(stream); }
    void readFromTape(qTape& tape) override;
    void writeToTape(qTape& tape) override;
    int writeRtf(qRtfOut& out) override;
    int tapeSize() override;

    // The embedded data as the stored forms hold it (after the path), and
    // its reader; the reader answers false when the stream must stop.
    void embeddedBytes(std::vector<uint8_t>& out, bool& nothing);
    bool readEmbedded(const uint8_t* data, std::size_t size, std::size_t& used);

private:
    // A message centred in the rectangle on the background.
    void drawMessage(zDisplay& d, const zRect& r, const char* text);
    // The bitmap from the stored form, as the reader leaves it.
    void takeDib(qDib&& stored);
    void setBitmap(std::unique_ptr<zBitmap> b);
    // Mm per pixel of the document's display.
    double dpiX() const;
    double dpiY() const;

    qDocInfo* info_ = nullptr;
    bool cacheIsBitmap_ = false;
};

// Registers the picture kind under 'P' and its constructors for the
// document editor.
void registerPictureKinds();
