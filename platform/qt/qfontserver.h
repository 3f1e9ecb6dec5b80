// The font server: a cache of up to eight fonts keyed by face, size, style
// and escapement, the least recently used one replaced first. The face is
// an index into a bound list of face names (the face combo box the user
// picks from), so the cache follows that list.
//
// Style bits are active when clear: bit 1 (2) clear underlines, bit 3 (8)
// clear makes italic, bit 5 (32) clear makes bold. 255 is plain regular.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/qt/zfont.h"
#include "platform/qt/zstringlist.h"

struct qFontEntry {
    std::unique_ptr<zFont> font;
    std::string faceName;
    int16_t faceIndex = 0;
    int16_t size = 0;        // the font's height is -size
    int16_t escapement = 0;  // tenths of a degree
    int16_t rank = 0;        // 0 least recently used, count - 1 most
    uint8_t style = 0;
};

class qFontServer {
public:
    static constexpr int kCapacity = 8;
    // The style bits a font depends on: 32 normal weight, 8 upright, 2 no
    // underline (a clear bit turns the feature on).
    static constexpr uint8_t kShapeBits = 0x2A;

    qFontServer() = default;
    qFontServer(const qFontServer&) = delete;
    qFontServer& operator=(const qFontServer&) = delete;

    // Binds the face list (null: none) and finds every cached entry's face
    // in it again; an entry whose face is missing gets -1 and is never
    // found again.
    void bindFaceCombo(const zStringList* faces);
    // The cached font for these values, made when needed; null when
    // faceIndex is negative or past the list, no list is bound, or the
    // font cannot be made. The server keeps the font.
    zFont* getFont(int faceIndex, int size, uint8_t style, int escapement);

    int count() const { return count_; }
    const qFontEntry& entry(int i) const { return entries_[i]; }
    // Fonts made so far (a hit makes none).
    long fontsMade() const { return made_; }

private:
    qFontEntry entries_[kCapacity];
    int count_ = 0;
    const zStringList* faces_ = nullptr;
    long made_ = 0;
};
