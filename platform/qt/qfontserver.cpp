// The font server's cache: a linear search of eight entries is the whole
// lookup, so a hit costs a few comparisons and a rank update.
#include "platform/qt/qfontserver.h"

void qFontServer::bindFaceCombo(const zStringList* faces) {
    faces_ = faces;
    for (int i = 0; i < count_; ++i) {
        qFontEntry& e = entries_[i];
        e.faceIndex = static_cast<int16_t>(faces_ ? faces_->findStringExact(e.faceName) : -1);
    }
}

zFont* qFontServer::getFont(int faceIndex, int size, uint8_t style, int escapement) {
    if (faceIndex < 0 || !faces_ || faceIndex >= faces_->count()) return nullptr;
    // Only the weight, italic and underline bits shape a font; the other
    // bits of an attribute byte (inherit marks) must not make it anew.
    style &= kShapeBits;
    for (int i = 0; i < count_; ++i) {
        qFontEntry& e = entries_[i];
        if (e.faceIndex == faceIndex && e.size == size && e.style == style && e.escapement == escapement) {
            for (int k = 0; k < count_; ++k)
                if (entries_[k].rank > e.rank) --entries_[k].rank;
            e.rank = static_cast<int16_t>(count_ - 1);
            return e.font.get();
        }
    }

    const std::string face = faces_->itemText(faceIndex);
    uint8_t family = 0, pitch = 0, charSet = 0;
    const std::vector<zFontDesc> listed = zFont::enumerate(face);
    if (!listed.empty()) {
        family = listed.front().pitchAndFamily & 0xF0;
        pitch = (listed.front().pitchAndFamily & 1) ? zVARIABLE_PITCH : zFIXED_PITCH;
        charSet = listed.front().charSet;
    }
    const int weight = (style & 32) ? zFW_NORMAL : zFW_BOLD;
    const bool italic = !(style & 8);
    const bool underline = !(style & 2);
    auto font = std::make_unique<zFont>(face, -size, weight, italic, underline, escapement, charSet,
                                        static_cast<uint8_t>(pitch | family));
    ++made_;

    qFontEntry* slot;
    if (count_ < kCapacity) {
        slot = &entries_[count_];
        slot->rank = static_cast<int16_t>(count_);
        ++count_;
    } else {
        slot = nullptr;
        for (qFontEntry& e : entries_) {
            if (e.rank == 0) slot = &e;
            else --e.rank;
        }
        slot->rank = kCapacity - 1;
    }
    slot->font = std::move(font);
    slot->faceName = face;
    slot->faceIndex = static_cast<int16_t>(faceIndex);
    slot->size = static_cast<int16_t>(size);
    slot->style = style;
    slot->escapement = static_cast<int16_t>(escapement);
    return slot->font.get();
}
