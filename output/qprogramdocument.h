// qProgramDocument: what the program file's readers and writers need of a
// document - the Report or the Draft of a program, or the one document of
// a Report or Draft file. The document editor implements it; until the
// window has one, the window-free document record (docrecord/) does.
#pragma once

#include <cstdio>

class qFileStream;

class qProgramDocument {
public:
    virtual ~qProgramDocument() = default;

    // The whole document record (format records, object table, the seven
    // sections; empty sections when the page setup says "no body"). The
    // document is emptied first. 1 on success.
    virtual int readDocument(qFileStream& stream) = 0;
    // The whole record, objects in their file form.
    virtual int writeToProgramFile(qFileStream& stream) = 0;
    // Only the format records, the page setup flagged "no body".
    virtual int writeFormatOnly(qFileStream& stream) = 0;
    // The whole record, objects in their self-contained form.
    virtual int writeDocumentFile(qFileStream& stream) = 0;
    // The whole document as RTF text.
    virtual int writeRtf(std::FILE* out) = 0;
    // Seven sections of one empty paragraph each; 0 when memory ran out.
    virtual int clearDocument() = 0;
    // Changed since it was last saved.
    virtual bool isModified() const = 0;
    // What the file holds is now the document (called only once a whole
    // save succeeded).
    virtual void markSaved() = 0;
};
