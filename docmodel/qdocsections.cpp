/*
 * Moves a whole document to and from its binary record and writes it as RTF. The record holds
 * setup, styles, fonts, colours, object table and then the sections in index order, each closed by
 * an end record; the reader takes them in exactly that order, so a change on one side needs its
 * counterpart on the other. For RTF, a qDocSections is wrapped in a qRtfSource, and the frame
 * writer calls writeSectionRtf for each header, footer and body, pulling paragraphs by index.
 * Failures travel up as 0.
 */
#include "docmodel/qdocsections.h"

#include <cmath>

#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "docmodel/qparawriters.h"
#include "docmodel/qrtfout.h"
#include "foundation/qstream.h"

namespace {
long long twips(double mm) { return mmToTwips(mm); }

void appendEmptySection(qParagraphList& paras) {
    paras.clear();
    auto l = std::make_unique<qEditLine>();
    l->info = new qParaSpec;
    paras.push_back(std::move(l));
}
}  // namespace

// section is used directly as an index and must be below SECTION_COUNT. The returned reference
// survives later additions, because the list holds pointers and growing it moves only those.
qEditLine& qDocSections::addParagraph(int section, const std::string& text, uint8_t style) {
    auto l = std::make_unique<qEditLine>();
    l->assignBytes(text.data(), int(text.size()));
    auto* s = new qParaSpec;
    s->styleIndex = style;
    l->info = s;
    sections[std::size_t(section)].push_back(std::move(l));
    return *sections[std::size_t(section)].back();
}

int writeParagraphList(const qParagraphList& paras, qFileStream& stream) {
    for (const auto& l : paras) {
        qParaSpec* s = paraSpecOf(*l);
        // A paragraph without a format record ends the list: those behind it are not written
        // either.
        if (!s) break;
        if (!s->write(stream, l->length)) return 0;
        l->writeTo(stream);
        if (stream.failed()) return 0;
    }
    // A default format record with length -1 serves as the end mark; the reader stops at any
    // negative length.
    qParaSpec end;
    return end.write(stream, -1) && stream.good() ? 1 : 0;
}

int readParagraphList(qParagraphList& paras, qFileStream& stream) {
    for (;;) {
        auto ps = std::make_unique<qParaSpec>();
        int length = 0;
        if (!ps->read(stream, length)) return 0;
        if (length < 0) return 1;
        auto l = std::make_unique<qEditLine>();
        // The result of readFrom counts only for a positive length; an empty paragraph is judged
        // by the stream's state alone.
        if (l->readFrom(stream, length) != qEditDone && length > 0) return 0;
        if (stream.failed()) return 0;
        // A text cut off inside an element would send every reader's steps
        // past its end.
        if (!isValidParaText(l->text, l->length)) return 0;
        // Until here ps owns the record, so the early returns above release it.
        l->info = ps.release();
        paras.push_back(std::move(l));
    }
}

int writeDocumentRecord(const qDocSections& doc, qFileStream& stream) {
    if (!doc.setup.write(stream) || !doc.styles.write(stream) || !doc.fonts.write(stream) ||
        !doc.colors.write(stream))
        return 0;
    if (doc.setup.flags & PSF_NO_BODY) return 1;
    if (doc.writeObjectTable) {
        if (!doc.writeObjectTable(stream)) return 0;
    } else {
        stream.writeByte(TAG_OBJECT_TABLE).writeInt16(0);
    }
    for (const qParagraphList& s : doc.sections)
        if (!writeParagraphList(s, stream)) return 0;
    return stream.good() ? 1 : 0;
}

int readDocumentRecord(qDocSections& doc, qFileStream& stream) {
    // The setup goes into a local first, so doc.setup stays as it was when a table fails. The
    // tables and sections are read in place, and after a 0 doc may be partly replaced.
    qPageSetup setup;
    if (!setup.read(stream)) return 0;
    if (!doc.styles.read(stream) || !doc.fonts.read(stream)) return 0;
    // Reading the fonts leaves each list index at -1; the names are looked up in the installed
    // faces here.
    doc.fonts.resolveFontIndexes();
    if (!doc.colors.read(stream)) return 0;
    doc.setup = setup;
    if (setup.flags & PSF_NO_BODY) {
        for (qParagraphList& s : doc.sections) appendEmptySection(s);
        return 1;
    }
    if (doc.readObjectTable) {
        if (!doc.readObjectTable(stream)) return 0;
    } else {
        unsigned char tag = 0;
        int16_t n = -1;
        stream.readByte(tag).readInt16(n);
        if (stream.failed() || tag != TAG_OBJECT_TABLE || n != 0) return 0;
    }
    for (qParagraphList& s : doc.sections) {
        s.clear();
        if (!readParagraphList(s, stream)) return 0;
    }
    return 1;
}

int writeSectionRtf(const qRtfSource& doc, int section, qRtfOut& out, const char* group) {
    const qEditLine* first = doc.paragraph(section, 0);
    if (!first || !paraSpecOf(*first)) return out.good() ? 1 : 0;
    // A header or footer made of a single empty paragraph is left out, group and all. The body has
    // no group name and is written even when empty.
    if (group && first->length == 0) {
        const qEditLine* second = doc.paragraph(section, 1);
        if (!second || !paraSpecOf(*second)) return out.good() ? 1 : 0;
    }
    if (group) out.write("{\\").write(group);
    // One state is handed from paragraph to paragraph, and each section starts with a fresh one.
    qRtfParaState state;
    for (std::size_t i = 0;; ++i) {
        const qEditLine* para = doc.paragraph(section, i);
        if (!para || !paraSpecOf(*para)) break;
        if (i > 0) out.put('\n');
        if (!writeParaRtf(*para, out, doc.objects, doc.styles, state)) return 0;
    }
    if (group) out.write("}\n");
    return out.good() ? 1 : 0;
}

int writeRtfDocument(const qRtfSource& doc, qRtfOut& out) {
    // This brace stays open until the last put of the function, so after a 0 the output is an
    // incomplete RTF text.
    out.write("{\\rtf1\\ansi\\deflang1033\\deff0");
    if (!doc.fonts.writeRtf(out, doc.screenFacts, doc.printerFacts) || !doc.colors.writeRtf(out) ||
        !doc.styles.writeRtf(out))
        return 0;
    const qPageSetup& p = doc.setup;
    out.write("\\paperw").writeInt(twips(p.pageWidth)).write("\\paperh").writeInt(twips(p.pageHeight));
    out.write("\\margl").writeInt(twips(p.leftMargin)).write("\\margr").writeInt(twips(p.rightMargin));
    out.write("\\margt").writeInt(twips(p.topMargin)).write("\\margb").writeInt(twips(p.bottomMargin));
    if (p.flags & PSF_AVOID_WIDOWS) out.write("\\widowctrl");
    out.write("\\sectd");
    // 12.7 mm is 720 twips, the distance RTF assumes by default, so the keyword is needed only for
    // other values.
    if (p.headerDistance != 12.7) out.write("\\headery").writeInt(twips(p.headerDistance));
    if (p.footerDistance != 12.7) out.write("\\footery").writeInt(twips(p.footerDistance));
    bool firstHeader = p.flags & PSF_FIRST_PAGE_HEADER, firstFooter = p.flags & PSF_FIRST_PAGE_FOOTER;
    bool evenHeader = p.flags & PSF_ODD_EVEN_HEADER, evenFooter = p.flags & PSF_ODD_EVEN_FOOTER;
    bool titlepg = firstHeader || firstFooter, facingp = evenHeader || evenFooter;
    if (titlepg) out.write("\\titlepg");
    if (facingp) out.write("\\facingp");
    out.put('\n');
    auto section = [&](int i, const char* name) { return writeSectionRtf(doc, i, out, name); };
    // A failing group ends the export at once.
    if (titlepg) {
        // With \titlepg the first page takes only the headerf and footerf groups. If just the
        // first-page header is switched on, footerf therefore repeats the ordinary footer;
        // otherwise that page would have none.
        if (!section(firstHeader ? SECTION_FIRST_HEADER : SECTION_HEADER, "headerf")) return 0;
        if (!section(firstFooter ? SECTION_FIRST_FOOTER : SECTION_FOOTER, "footerf")) return 0;
    }
    if (facingp) {
        // With \facingp, right and left pages have separate groups. The ordinary sections serve
        // the right pages, and the left ones fall back to them where no even-page variant is
        // switched on.
        if (!section(SECTION_HEADER, "headerr") || !section(SECTION_FOOTER, "footerr")) return 0;
        if (!section(evenHeader ? SECTION_EVEN_HEADER : SECTION_HEADER, "headerl")) return 0;
        if (!section(evenFooter ? SECTION_EVEN_FOOTER : SECTION_FOOTER, "footerl")) return 0;
    } else if (!section(SECTION_HEADER, "header") || !section(SECTION_FOOTER, "footer")) {
        return 0;
    }
    if (!section(SECTION_BODY, nullptr)) return 0;
    out.put('}');
    return out.good() ? 1 : 0;
}

int writeRtfDocument(const qDocSections& doc, qRtfOut& out) {
    // source holds references into doc, and the lambda captures doc by reference, so it is good
    // only for the duration of this call.
    const qRtfSource source{doc.setup, doc.styles, doc.fonts, doc.colors, doc.objects, doc.screenFacts,
                            doc.printerFacts, [&](int section, std::size_t i) -> const qEditLine* {
                                const qParagraphList& paras = doc.sections[std::size_t(section)];
                                return i < paras.size() ? paras[i].get() : nullptr;
                            }};
    return writeRtfDocument(source, out);
}
