// The compact text form of module texts inside editor records: block marks
// are stored only where a block opens or closes, and the reader rebuilds the
// full mark prefixes from the columns still open. The program text model and
// the program editor both read and write their text through these two
// functions; the editor passes its own line insertion so that its view
// follows.
#pragma once

class qFileStream;
class qTextStream;

// Tag byte that starts the form.
inline constexpr char qCompactTextTag = 15;
// A line count of 0xFFFF is followed by the true count as 32 bits: a 16-bit
// count could not say how many lines a module of more than 32,767 has.
inline constexpr int qCompactCountEscape = -1;

// Writes the tag, the line count and every line's stored bytes. 0 when the
// stream had already failed or fails; 1 otherwise.
int writeCompactText(qTextStream& text, qFileStream& stream);

// Inserts one rebuilt line before line (nonzero on success).
using qCompactLineInserter = int (*)(qTextStream& text, int line, const char* bytes, int length);

// Reads the form into a text that holds only its initial empty line (which
// goes when the form has lines). Lines are inserted with insertLine (the line
// store's own when null); the undo log does not record them. 0, the file
// being unreadable, on a wrong tag, a negative count or length, a line feed
// inside a line, a line or an open prefix longer than the text's line limit,
// a failed insertion or a stream failure; lines inserted before the failure
// stay.
int readCompactText(qTextStream& text, qFileStream& stream, qCompactLineInserter insertLine = nullptr);
