// The editor record of a module text held without a window.
#include "program/qtextrecord.h"

#include "editors/qcompacttext.h"
#include "editors/qeditorrecord.h"
#include "foundation/qstream.h"

qTextRecord::qTextRecord(const std::vector<std::string>& lines) {
    text.suspendRecording();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 0)
            text.insertText(0, 0, lines[0].c_str());
        else
            text.insertLine(int(i), lines[i].c_str(), int(lines[i].size()));
    }
    text.resumeRecording();
    modified = true;
}

// The flags go first because the reader learns from them whether a fold list follows the text. A
// failure can leave part of a record in the stream. The modified mark stays as it is; markSaved
// clears it.
int qTextRecord::writeRecord(qFileStream& stream) {
    uint8_t flags = 0;
    if (notCompiled) flags |= qRecordNotCompiled;
    if (folds.foldCount > 0) flags |= qRecordHasFolds;
    if (!qWriteEditorRecordHeader(flags, stream)) return 0;
    if (!writeCompactText(text, stream)) return 0;
    if ((flags & qRecordHasFolds) && !folds.write(stream)) return 0;
    return stream.good() ? 1 : 0;
}

int qTextRecord::readRecord(qFileStream& stream) {
    uint8_t flags = 0;
    if (!qReadEditorRecordHeader(flags, stream)) return 0;
    // From here the old text and folds are given up, so a later failure does not bring them back.
    text.clear();
    text.insertLine(0, "", 0);
    folds.init(10);
    if (!readCompactText(text, stream)) return 0;
    if (flags & qRecordHasFolds) {
        if (!folds.read(stream)) {
            folds.init(10);
            return 0;
        }
        // A list that does not fit the text is dropped; the text stays.
        if (!folds.isValidFor(text.lineCount())) folds.init(10);
    }
    // Both marks change only once the whole record has been read.
    notCompiled = (flags & qRecordNotCompiled) != 0;
    modified = false;
    return 1;
}

// Each line is copied by its length, and an empty one is made without asking for a character
// pointer.
std::vector<std::string> qTextRecord::lines() {
    std::vector<std::string> out;
    for (int i = 0; i < text.lineCount(); ++i) {
        const int n = text.lineLength(i);
        out.emplace_back(n > 0 ? std::string(text.charPtr(i, 0), std::size_t(n)) : std::string());
    }
    return out;
}
