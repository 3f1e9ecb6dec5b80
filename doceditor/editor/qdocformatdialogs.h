// The five Format commands that ask the user first: Character, Paragraph,
// Style, Page and Define Styles. Each opens its dialog on the state of the
// selection or caret (the format bar's values, the ruler's paragraph
// attributes with the mask of those that differ, the page setup, the style
// table) and hands what OK returns to the editor's operation, which applies
// it as one undo step. A command the editor cannot take now (not editable,
// a drag or layout in progress) only beeps; Cancel changes nothing.
#pragma once

class qDocEditor;

void formatCharacter(qDocEditor& editor);
void formatParagraph(qDocEditor& editor);
void formatStyle(qDocEditor& editor);
void formatPage(qDocEditor& editor);
void defineStyles(qDocEditor& editor);
