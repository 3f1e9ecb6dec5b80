// qText: the variable view (kind letter 'X'): the value of one scalar
// program variable inside a document's text, in a field of a given number
// of characters, in the font of the surrounding text - it has no font of
// its own and measures and draws with the document's current character
// font as the line engine leaves it. It binds by qualified name, redraws
// when its variable changes, and can freeze a copy of it. Its plain text is
// the value shown.
#pragma once

#include <cstdint>
#include <string>

#include "docmodel/objects/qobject.h"
#include "docmodel/qdocinfo.h"
#include "objects/qcelltext.h"

class qExModule;
struct qVar;

class qText : public qObject {
public:
    enum : uint8_t { FROZEN = 0x02 };

    // An empty view for a document (null: a temporary that only reads);
    // with defaults set, those of a new view.
    explicit qText(qDocInfo* info, int withDefaults = 0);
    ~qText() override;

    void applyDefaults();
    bool isFrozen() const { return ownFlags & FROZEN; }
    void setFrozen(bool on);
    void setWidthChars(int w);
    // Value text, imaginary text and sign from the shown variable, fitted
    // to the field on the display the document measures on now (the
    // screen, or the printer of a print pass) in the font of the view's
    // place.
    void makeValueText();
    // The document's current character font as the view measures and draws
    // with it.
    qObjectFont currentFont() const;
    qDocInfo* document() const { return info_; }
    // A scalar with a valid value.
    static bool displayable(const qVar* v);

    // qObject operations.
    char kindLetter() override { return 'X'; }
    void kindName(std::string& out) override { out += "Variable"; }
    int isViewer() override { return 1; }
    void markForRefresh() override;
    int pixelWidth(zDisplay* display) override;
    int pixelHeight(zDisplay* display) override;
    int pixelBaseline(zDisplay* display) override;
    void computeExtents(int& printerWidth, int& printerAscent, int& printerDescent, int& displayWidth,
                        int& displayDescent) override;
    int editInDialog(zWindow* parent, qTape& before, qTape& after, qExModule* module, int standalone) override;
    void paint(int x, int bottom, int widthPx, int heightPx, int descent, const qDrawTarget& target,
               int equationNumber) override;
    void loadSettings(const uint8_t* bytes, int length, qExModule* module) override;
    void bindVariables(qExModule* module) override;
    void clearVariableChanges() override;
    int usesVariable(const char* function, const char* name) override;
    void invalidateCache() override { qObject::markForRefresh(); }
    int read(qFileStream& stream) override;
    int write(qFileStream& stream) override;
    int writeFrozen(qFileStream& stream) override;
    void readFromTape(qTape& tape) override;
    void writeToTape(qTape& tape) override;
    int tapeSize() override;
    void writePlainText(qTape& tape) override;
    int writeRtf(qRtfOut& out) override;
    // Takes the dialog's values, recording the old ones to before and the
    // new ones to after (the edit's second half, after the dialog).
    int takeEdit(const std::string& name, int format, int width, int precision, bool frozen, qExModule* module,
                 qTape& before, qTape& after, bool question);

    uint8_t ownFlags = 0;
    std::string name;
    std::string valueText;
    std::string imagText;
    std::string widthTemplate;
    uint8_t format = CELL_AUTO;
    uint8_t widthChars = 0;
    uint8_t precision = 0;
    char sign = 0;
    int32_t printerWidth = 0, printerHeight = 0, currentWidth = 0, currentHeight = 0;
    int32_t printerAscent = 0, currentAscent = 0;
    qVar* shown = nullptr;
    qVar* other = nullptr;

private:
    template <class S> void writeRecord(S& s, bool frozenData);
    template <class S> bool readRecord(S& s);
    void destroyCopy();
    // The font of the view's place: the document's current font as the
    // line engine left it when it last measured or drew the view (the
    // current font itself before that). An export that makes the value
    // text outside those passes fits it in this font, as the screen does.
    qObjectFont placeFont() const { return placeKnown_ ? placeFont_ : currentFont(); }
    qDocInfo* info_ = nullptr;
    qObjectFont placeFont_{};
    bool placeKnown_ = false;
};
