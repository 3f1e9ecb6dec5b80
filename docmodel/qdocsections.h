// A document as the file and RTF writers see it: the page setup, the three
// tables and the paragraphs of the seven sections (header, first-page
// header, even-page header, footer, first-page footer, even-page footer,
// body). The document record - page setup, style, font and colour tables,
// then unless the setup says "no body" the object table and the sections -
// and the RTF frame around the paragraphs (header with the tables, page
// and section settings, header and footer groups, body, closing brace).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "docmodel/qcolortable.h"
#include "docmodel/qfonttable.h"
#include "docmodel/qpagesetup.h"
#include "docmodel/qstyletable.h"
#include "foundation/qeditstr.h"

class qFileStream;
class qRtfOut;
class qParaObjects;

enum qSectionIndex {
    SECTION_HEADER = 0,
    SECTION_FIRST_HEADER,
    SECTION_EVEN_HEADER,
    SECTION_FOOTER,
    SECTION_FIRST_FOOTER,
    SECTION_EVEN_FOOTER,
    SECTION_BODY,
    SECTION_COUNT,
};

using qParagraphList = std::vector<std::unique_ptr<qEditLine>>;

struct qDocSections {
    qPageSetup setup;
    qStyleTable styles;
    qFontTable fonts;
    qColorTable colors;
    std::array<qParagraphList, SECTION_COUNT> sections;
    qParaObjects* objects = nullptr;
    // The object table record; without these an empty table is written and
    // only an empty one is read.
    std::function<int(qFileStream&)> writeObjectTable;
    std::function<int(qFileStream&)> readObjectTable;
    // What the screen and the measuring display know of a face, for the RTF
    // font table.
    qFaceFacts screenFacts, printerFacts;

    // Appends a paragraph with a fresh format record of the given style.
    qEditLine& addParagraph(int section, const std::string& text, uint8_t style = 0);
};

// Each paragraph that has a format record with its length and text, then the
// end record (-1). 0 on the first failure.
int writeParagraphList(const qParagraphList& paras, qFileStream& stream);
// Paragraphs up to the end record appended to paras; 0 on a failing record.
int readParagraphList(qParagraphList& paras, qFileStream& stream);

// The document record; with PSF_NO_BODY in the setup's flags only the
// format records.
int writeDocumentRecord(const qDocSections& doc, qFileStream& stream);
// Reads a whole record into doc (tables and sections replaced). A record
// without body gives seven sections of one empty paragraph each.
int readDocumentRecord(qDocSections& doc, qFileStream& stream);

// What the RTF frame needs of a document wherever its paragraphs are kept
// (a qDocSections, or the document editor's line store): the page setup,
// the tables, the objects and each section's paragraphs in turn.
struct qRtfSource {
    const qPageSetup& setup;
    const qStyleTable& styles;
    const qFontTable& fonts;
    const qColorTable& colors;
    qParaObjects* objects;
    const qFaceFacts& screenFacts;
    const qFaceFacts& printerFacts;
    // The i-th paragraph of a section (qSectionIndex); null at the
    // section's end (past its last paragraph or at a line without format
    // record).
    std::function<const qEditLine*(int section, std::size_t i)> paragraph;
};

// One section as RTF paragraphs, inside a group when a name is given.
int writeSectionRtf(const qRtfSource& doc, int section, qRtfOut& out, const char* group);
// The whole document: header with the tables, page and section settings,
// header and footer groups, body, closing brace.
int writeRtfDocument(const qRtfSource& doc, qRtfOut& out);
int writeRtfDocument(const qDocSections& doc, qRtfOut& out);
