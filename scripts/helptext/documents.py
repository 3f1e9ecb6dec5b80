"""The pages of the documents (the Report and the Draft), equations, views
of variables, the player tavrun, and the options and settings."""

from .core import EX, Page


def documents():
    d = Page("documents.html", "The documents")
    d.text(
        "Every program carries two documents: the **Report**, yours to write, and the **Draft**, which "
        "receives what the program writes (PRINT, GRAPH, TABLE). Both are rich-text documents with pages, "
        "styles, headers and footers, equations, pictures, numbered captions and fields, and live views of "
        "the program's variables. The Report is saved inside the program file; of the Draft, where each "
        "run adds what it writes after what is there, only the page setup and styles are saved there. Both can be "
        "saved as files of their own. The Insert, Format and Tools menus and the document bar work on the document that has "
        "the focus. While a program runs, the documents cannot be edited.")
    d.section("typing", "Typing and moving", keywords=("typing", "Report document",
                                                                 "Draft document", "document"))
    d.text(
        "Type as in any word processor: Enter ends a paragraph, Shift+Enter breaks the line, Ctrl+Enter "
        "begins a new page, Ctrl+Shift+Space is a space that does not break. The arrow keys, Home, End, Page "
        "Up and Page Down move the caret, with Ctrl by words and to the ends of the document; with Shift "
        "they select. Edit > Undo (Ctrl+Z) and Redo (Ctrl+Shift+Z) take back and repeat the changes; Cut, "
        "Copy and Paste work within and between documents (with their formatting and objects) and with "
        "other programs (as text and pictures); Paste Special chooses the form. Edit > Clear Draft empties "
        "the Draft. Search > Go to Page moves to a page.")
    d.section("format", "Character and paragraph formats", keywords=("format", "bold", "italic", "font",
                                                                     "Character Format", "Paragraph Format"))
    d.text(
        "The document bar sets the style, font and size of the selection and has buttons for bold (Ctrl+B), "
        "italic (Ctrl+I), underline (Ctrl+U), Greek letters (Ctrl+G), subscript (Ctrl+[) and superscript "
        "(Ctrl+]), left, centred and right alignment and justification (Ctrl+L, Ctrl+E, Ctrl+R, Ctrl+J), "
        "and the kinds of tab stop. Format > Character... opens the Character Format dialog: font, size, "
        "bold, italic, underline, colour, and subscript or superscript. Format > Paragraph... opens the Paragraph Format "
        "dialog: alignment, left, right and first-line indents, spacing before and after and between the "
        "lines, tab stops, and keeping lines together. Lengths are in centimetres or inches (Options > Inch, "
        "Centimeters).")
    d.section("styles", "Styles", keywords=("style", "styles", "Define Styles", "style file", ".sty"))
    d.text(
        "Each paragraph has one of eight styles: Normal, MainTitle, SubTitle, Caption and User1 to User4. "
        "Format > Style... (or the style box of the document bar) gives the selected paragraphs a style. "
        "Format > Define Styles... changes what the styles look like: choose a style in its list and open "
        "the Character and Paragraph Format dialogs for it with its two buttons; Load... and Save... read "
        "and write all the styles as a style file (`.sty`), so that documents can share them.")
    d.section("page", "Pages, headers and footers", keywords=("page format", "margins", "header",
                                                                "footer", "Page Format"))
    d.text(
        "Format > Page... opens the Page Format dialog: the paper size (or the printer's), the margins, "
        "the distance of the header and footer from the page edge, different headers and footers on odd "
        "and even pages and on the first page, and widow and orphan control. Options > View Document "
        "Margins shows the top and bottom margins with the header and footer, View Document Whole page "
        "shows whole pages, View Document Special characters shows paragraph ends, tabs and spaces, and "
        "View Document Ruler shows the ruler.")
    d.section("ruler", "The ruler", keywords=("ruler", "tab stop", "indent"))
    d.text(
        "The ruler above a document shows the page on a centimetre or inch scale with the margins, the "
        "indents of the paragraph at the caret and its tab stops. Drag the markers to change the first-line, "
        "left and right indents and the page margins; click below the scale to set a tab stop of the kind "
        "chosen on the document bar, and drag a stop off the ruler to remove it. The changes go into the "
        "document as formatting, and Undo takes them back.")
    d.section("find", "Find and replace", keywords=("find", "replace", "search", "Go to Page"))
    d.text(
        "Search > Find (Ctrl+F) looks for a text from the caret, with options for whole words, matching "
        "case and the direction; Find Again (F3) goes on. Search > Replace (Ctrl+H) replaces a text by "
        "another, one at a time with a question for each, or all at once; Replace Again (F2) repeats it. "
        "Numbers of fields and captions are never changed by a replacement. The same commands work in "
        "the program pane.")
    d.section("fields", "Fields, captions and numbering", keywords=("field", "fields", "caption",
                                                                   "captions", "numbering",
                                                                   "figure number", "page number",
                                                                   "date", "Update Document Fields"))
    d.text(
        "Insert > Caption > Figure caption, Table caption and Reference caption insert a numbered caption (\"Figure "
        "1\", \"Table 2\", \"[3]\"); captions of a kind are numbered in their order in the document and "
        "renumbered when captions are inserted, moved or deleted, and equations carry their numbers too. "
        "Insert > Field > Figure number, Table number, Reference number and Equation number insert a field that "
        "refers to a caption by its number: type the number, and with Options > Update Document Fields "
        "checked the field follows its caption when the captions are renumbered. Insert > Field > Page number "
        "inserts the page's number (in a header or footer, the number of each page). Insert > Date... "
        "offers today's date in several forms (12/16/26, 16 December, 2026, ...): As Text inserts it as "
        "text, As Field as a field.")
    d.section("objects", "Equations, pictures and views", keywords=("objects in documents", "object"))
    d.text(
        "Insert > Equation (Ctrl+Q) opens the equation dialog (see [[equations.html|Equations]]); Insert > "
        "Picture... inserts a picture from a file (see [[views.html#picture|Pictures]]); Insert > Viewer > Variable, Table, Graph and Image (F11 opens the Viewer menu) insert views "
        "of the program's variables (see [[views.html|Live and frozen views]]). An object is selected "
        "with a click; drag its corner to resize it, double-click it to edit it in its dialog, and delete "
        "it like a character.")
    d.section("charmap", "The Character Map", keywords=("Character Map", "special characters", "symbols"))
    d.text(
        "Tools > Character Map shows the characters of the current font in a grid of 7 rows by 32 columns "
        "(codes 32 to 255). Clicking a character types it into the document at the caret. The map stays "
        "open beside the document and follows the font of the caret.")
    d.section("spelling", "Spelling", keywords=("spelling", "dictionary", "Word spelling",
                                                 "Document spelling"))
    d.text(
        "Tools > Document spelling checks the words from the caret to the end of the document; Word spelling "
        "(Ctrl+W) checks the word at the caret. For a word the speller does not know, the spelling dialog "
        "shows it (\"Not in dictionary\") with suggestions and a Replacement field, and the buttons Ignore "
        "and Ignore All (leave it, here or everywhere in this check), Replace and Replace All (put the "
        "replacement in its place), Add (add the word to your personal dictionary), Add Correction (keep "
        "the replacement as the word's correction), Check Replacement, Undo (go back to the last word "
        "answered) and Close. Tools > Dictionary... manages the personal dictionaries (files `.dct` in "
        "`~/.local/share/Tavoret/`, or `$XDG_DATA_HOME/Tavoret/`): make one, choose the one in use, and add "
        "or remove its words. The main word list is the system's English Hunspell dictionary.")
    d.section("print", "Printing", keywords=("printing", "printer", "Printer Setup", "PDF"))
    d.text(
        "File > Print (Ctrl+P) prints the document that has the focus: the Print dialog names the printer "
        "and offers All, Current page, or Pages from one number to another; in the program pane it prints "
        "the module, all of it or the selection. Setup... there, or File > Printer Setup, chooses the "
        "printer and the paper. Without a printer, printing writes a PDF file: a Save dialog asks "
        "for it each time, offering the program's own name and folder with .pdf (for an untitled program, "
        "the file printed last), and the status line says where the PDF went. The documents are laid out for the printer's page, so what the screen shows is what is printed.")
    d.section("save", "Saving documents: Report, Draft and RTF", keywords=("save report", "save draft",
                                                                           "RTF", ".rep", ".drf"))
    d.text(
        "The Report is saved in the program file with the program; of the Draft only its page setup and "
        "styles are saved there, not its text. A run does not empty the Draft: what it writes follows "
        "what earlier runs wrote, until the program empties it with [[CLEAR]] (or you choose Edit > "
        "Clear Draft). File > Save "
        "Report As... and Save "
        "Draft As... write the document to a file of its own, in the form of the type chosen in the "
        "dialog: \"Report (*.rep)\" and \"Draft (*.drf)\" (and \"All (*.*)\") give a Report file (`.rep`) or a "
        "Draft file (`.drf`), which File > Open shows in a document window; \"Rich Text Format (*.rtf)\" "
        "gives an RTF file, which word processors read (with equations, graphs, tables and pictures as "
        "pictures). The type gives the extension too, in place of any extension typed: `notes.rtf` saved "
        "as a Report is `notes.rep`. To export RTF, choose \"Rich Text Format (*.rtf)\".")
    return d


def equations():
    eq = Page("equations.html", "Equations")
    eq.text(
        "An equation in a document is a typeset formula: fractions, roots, scripts, sums and integrals, "
        "matrices, fences and accents, in the document's fonts. Insert > Equation (Ctrl+Q) inserts a new "
        "one and opens the equation dialog; double-click an equation to edit it. Insert > Expression "
        "inserts the same kind of object for a short expression in the text.")
    eq.section("eq6000", "The equation dialog", keywords=("equation", "equation dialog", "formula"))
    eq.topic(6000, "eq6000")
    eq.text(
        "The dialog has the equation pane in its lower part, with a status line below it that tells what "
        "the control under the pointer does, and above it the palettes with their tabs, the buttons of the "
        "left panel and OK and Cancel. Type the equation into the pane; click in a palette to insert a "
        "template (a structure with empty slots) or a character at the caret; the arrows move between the "
        "slots. OK puts the equation into the document, Cancel leaves the document as it was.\n\n"
        "The left panel holds the two offset counters (they move the selection left and right, up and "
        "down in small steps), Undo and Redo, Help (this page, also F1), Cut, Copy and Paste, Zoom in "
        "and Zoom out of the pane, the Greek keyboard (letters typed become Greek letters, as Ctrl+G) and "
        "Refresh.")
    eq.section("palettes", "Palettes", keywords=("palette", "template", "Greek letters"))
    eq.text(
        "The tabs above the pane, and the keys that choose them:\n\n"
        "| tab | key | what it holds\n"
        "| Templates | Alt+T | fences, fractions, roots, sub- and superscripts, limits over and under, sums, "
        "products and integrals, arrows and bars, and arrays, with the Array Size (rows by columns) and Array "
        "Alignment of the next array\n"
        "| Symbols | Alt+S | operators, relations, arrows and other mathematical signs\n"
        "| Greek | Alt+G | the Greek letters, small and capital\n"
        "| Hats | Alt+H | accents over a letter: hat, tilde, bar, dots, arrow\n"
        "| Spaces | Alt+P | the narrow, small, medium and large spaces (a sixteenth, eighth, quarter and half "
        "of the base size) and the next tab stop, with Show spaces\n"
        "| Format | Alt+F | the Math or Text mode, the font, size and base size, Italic, Bold and Underline of "
        "the selection, and the alignment of the rows (left, centre, right, at = or at the decimal point)\n"
        "| Options | Alt+O | the standard and Greek fonts, the space between lines (in % of the base size), "
        "the longest name set as one variable, Auto spacing, and Inherit Base Size from document")
    eq.section("keys", "Keys in the equation pane", keywords=("equation keys",))
    eq.text(
        "In the math mode letters are set in italic as variables, digits and punctuation upright, and "
        "+ - = < > as operators with the spaces around them; in the text mode (Format tab) everything is "
        "set as typed.\n\n"
        "| key | action\n"
        "| Enter | a new row of the equation\n"
        "| Tab | a tab stop (in the text mode, a space)\n"
        "| arrows, Home, End | move the caret; with Shift, select within a slot\n"
        "| Ctrl+arrows | move the selection by one step (the Format offsets)\n"
        "| Space, Shift+Space, Ctrl+Space, Ctrl+Shift+Space | the small, narrow, medium and large spaces\n"
        "| Ctrl+H, Ctrl+L | a superscript, a subscript at the caret\n"
        "| Ctrl+B, Ctrl+I, Ctrl+U | bold, italic, underline\n"
        "| Ctrl+G | Greek letters from the keyboard (a gives alpha)\n"
        "| Ctrl+Z, Ctrl+Shift+Z | undo, redo\n"
        "| Ctrl+X, Ctrl+C, Ctrl+V | cut, copy, paste (also Shift+Delete, Ctrl+Insert, Shift+Insert)\n"
        "| Ctrl+A | select the whole equation\n"
        "| Backspace, Delete | delete before or after the caret, or the selection\n"
        "| F1 | this help")
    return eq


def views():
    v = Page("views.html", "Live and frozen views")
    v.text(
        "A view shows program variables inside a document: a **graph** of curves, an **image** of a "
        "matrix in colours, a **table** of columns, or a **variable** (a single value or an array written "
        "out). A view is bound to its variables by name; a **live** view redraws whenever the program "
        "changes them, while a **frozen** view keeps a copy of the values of one moment. Pictures from "
        "files are placed in the documents the same way. Views are saved with the documents, frozen ones with "
        "their values.")
    v.section("insert", "Inserting a view", keywords=("Insert Graph", "Insert Image", "Insert Table",
                                                      "Insert Variable", "view", "views"))
    v.text(
        "Insert > Viewer > Graph..., Image..., Table... and Variable... insert a new view at the caret of the "
        "document that has the focus and open its dialog, where you name the variables it shows. A view "
        "made this way is live. Double-click a view to open its dialog again; drag its corner to resize it.")
    v.section("binding", "Binding to variables", keywords=("binding", "variable name", "live view"))
    v.text(
        "A variable is named as the program names it. A bare name is a variable of the main program of the "
        "main module; `f:x` is the variable x of the function f. The view finds its variables when the "
        "program has been made or read, and redraws when the program changes them: at the end of each "
        "time slice of a run, when the program pauses or ends, or at once after [[REFRESH]]. A name that "
        "the program does not have (yet) shows nothing. Use the Report for live views that follow a run: "
        "put a graph of the variables there, and watch it while the program works (the statement [[REPORT]] "
        "brings the Report to the front).")
    v.section("frozen", "Frozen views and Freeze Data", keywords=("freeze", "Freeze Data", "frozen view"))
    v.text(
        "The dialogs of graphs, images, tables and variables have a Freeze Data box. Checked, the view keeps a copy of "
        "the variables' values as they are now and no longer follows the program; cleared, it shows the "
        "variables again. Changing the names of a frozen view's variables asks \"Data was modified while "
        "in Freeze Data mode! Will refresh and freeze again.\"\n\n"
        "The graphs and tables that a program writes with the statements [[GRAPH]] and [[TABLE]] go into "
        "the **Draft**, and they are frozen: each shows the values of the moment of the statement, so a "
        "loop that writes a graph in each pass leaves a row of graphs of its steps. Clear Freeze Data in "
        "the view's dialog to make it follow the variables.")
    v.example(EX(r'''
t = 0 TO 6.28 BY 0.1
y = SIN(t)
GRAPH y : t : : "sine"
z = COS(t)
GRAPH y : t, z : t
--- output
[graph y,t,*,?]
[graph y,t,*,*; z,t,*,*]
'''), "Example: GRAPH y : t plots y against t; the window's Draft shows the graphs, tavrun a line each:")
    v.section("graph", "Graphs", keywords=("graphs", "Graph dialog", "traces", "curve", "scales",
                                           "legend", "axes"))
    v.text(
        "A graph draws curves (traces) of one or more variables. Each row of the Graph dialog's table is a "
        "trace: its Y variable, its X variable when it is plotted against other values (without X the "
        "values are drawn against their index 1, 2, 3, ...), an Error variable for error bars and its "
        "Legend Label; Insert and Delete add and remove rows. The dialog also sets the graph's size (in "
        "centimetres or inches, or Fit to paragraph), its frame (border, shadow, background) and Freeze "
        "Data; its buttons open the dialogs of the selected trace's look (Trace...: line, steps, bars or "
        "symbols, colour and style), of the Scales (the range of each axis, linear or logarithmic), the "
        "Titles, Axes, Ticks, tick Labels, Grid and Legend. A graph of a program's GRAPH statement is the "
        "same object, with its traces filled in and frozen.")
    v.section("image", "Images", keywords=("image", "Image dialog", "colour map"))
    v.text(
        "An image shows a matrix as coloured cells, with scales, axes, titles and a grid like a graph. The "
        "Image dialog binds it to four variables: Image (the matrix), X and Y (the coordinates of its "
        "columns and rows; may be left empty) and Color Table (a table of colours for the values; empty: "
        "shades of grey). RGB shows values that are colours themselves, as [[BITMAP]] gives them. "
        "Orientation, Flip Horizontal and Flip Vertical turn the picture; the size is set in pixels or "
        "centimetres, or by a zoom factor.")
    v.section("table", "Tables", keywords=("tables in documents", "Table dialog", "columns"))
    v.text(
        "A table shows variables as columns, one element a row, with a title over each column. In the "
        "Table dialog each row of the list is a column: its Variable, Title, Width and Padding; Format... "
        "and Font... set the number format and the font of the selected column. The dialog also sets the "
        "first row shown and the number of rows (Calculate takes them from the variables), the frame, the "
        "horizontal and vertical grid lines, and Freeze Data. A table of a program's TABLE statement is "
        "the same object, frozen.")
    v.section("variable", "Variable views", keywords=("variable view", "Variable dialog",
                                                              "numbers in text"))
    v.text(
        "A variable view writes a variable's value into the text, with the Format (automatic, fixed, "
        "scientific ...), Width in characters and Precision of its dialog; a large or small number is "
        "written with a raised exponent. It is the way to put a computed result into a sentence of the "
        "Report that stays right when the program runs again: Insert > Viewer > Variable..., type the name (x, "
        "or f:x for a variable of the function f), OK.")
    v.section("picture", "Pictures", keywords=("Insert Picture", "pictures", "animation"))
    v.text(
        "Insert > Picture... opens a file dialog for a bitmap (.bmp) or a Windows metafile (.wmf), fits "
        "the picture to the page and asks whether to embed it in the document or link it to the file (a "
        "linked picture shows the file's current picture). A linked bitmap whose file name ends in a "
        "number (frame1.bmp, frame2.bmp, ...) can play the numbered files as an animation. The Picture "
        "dialog (double-click the picture) shows its file and sets its width and height; Original Size "
        "restores its own size, and Play plays a sequence.")
    v.section("refresh", "Refreshing", keywords=("refreshing views", "redraw"))
    v.text(
        "Live views redraw at the end of each time slice of a run (about 16 times a second), when the "
        "program pauses or ends, and at once after the statement [[REFRESH]].")
    return v


def tavrun():
    t = Page("tavrun.html", "The player tavrun")
    t.text(
        "`tavrun` compiles, links and runs a Tavoret program without a window, for scripts, servers and "
        "tests. It writes the Draft on its standard output, one paragraph a line (a line break inside a "
        "paragraph, as after each row of a matrix, starts a new line), and the messages on its standard "
        "error as the message pane shows them. Dialogs are answered from a file; graphs and tables are "
        "written as one line each; PAUSE goes on at once, REPORT and DRAFT do nothing. What a command of "
        "[[SYSTEM]] writes goes to the same standard output, among the Draft's lines.")
    t.section("usage", "Running a program", keywords=("tavrun", "player", "command line"))
    t.text(
        "`tavrun [OPTION]... MODULE [MODULE]...` runs module texts: the first is the main module, the "
        "others its modules, in order (a call of f goes to the first that defines f; `B.f` to the module "
        "named B, its file name without extension). A module text is a plain text file, as any editor "
        "writes one, whose block lines begin with block marks (see [[blocks.html#files|Blocks in module files]]). "
        "It is read as UTF-8, as the editors of Linux write it, or, when its bytes are not valid UTF-8, "
        "as Windows-1252, the character set Tavoret keeps its texts in: a character that 1252 holds "
        "(\u00e9, \u00b0, \u20ac) is one character, in strings too (`STRLEN(\"\u00e9\")` is 1), and any "
        "other (\u03b1, \u2192) is one character the strings cannot hold, shown as \ufffd. The Input "
        "text, each `input` answer and each line or word of a text data file are read by the same rule. "
        "The Draft and the messages are written back as UTF-8. "
        "The names a program gives the system (of [[FILE]], [[DIRECTORY]], [[BITMAP]], [[SYSTEM]]'s "
        "commands, DLLs) go to it in UTF-8; one holding a character 1252 does not hold is refused with "
        "\"File Open error\" naming the character, and nothing is written, deleted, loaded or run. The "
        "path of an `open` or `save` answer, written in UTF-8, "
        "reaches the program one character each (see [[files.html|Files and the Input text]]). "
        "A module after the first may also be a library (`.qlb`, File > Create "
        "Library) or a module file (`.tav`), as the Modules window names them: it comes with its own "
        "module list, whose modules serve it alone (see [[language.html#functions|Functions and "
        "modules]]), a library with its compiled code and a module file compiled from its text. A "
        "library alone cannot be run.\n\n"
        "A MODULE written `-` is read from the standard input, which one name at most may read: "
        "`tavrun - -`, or `-` beside `--input -` or `--answers -`, is refused (status 64), since the "
        "second would find it empty. A module text or a program file is opened and read once, so a "
        "pipe, a named pipe or `<(...)` serves as a file does: `generate | tavrun -`. A module read "
        "through a descriptor (`-`, `/dev/stdin`, or `/dev/fd/63` as `<(...)` gives it) is named after "
        "the file behind it (`tavrun main.tvm - < geom.tvm` makes `geom.f` callable) and looks for the "
        "files it names from that file's folder; behind a pipe it is named Main and looks from the "
        "current folder. A library or module file after the main module is read again through its "
        "module list, and must be a file named as such: through standard input or a pipe it is refused "
        "with \"a library or module file is read from a file, not from a stream\". A main module that holds nothing (an empty file, a pipe whose writer gave nothing) is "
        "refused with status 64.\n\n"
        "`tavrun [OPTION]... PROGRAM.tav` runs a program file, and `tavrun EXECUTABLE.qex` an executable "
        "(File > Create Executable): the file's module list names its modules, and its Input text, when "
        "it has one, is the program's Input text.")
    t.example(EX(r'''
MATRIX m =
 ┌1, 2
 └3, 4
PRINTLN "m:", m
PRINTLN "det: ", geom.det2(m)
--- module geom.tvm
FUNCTION det2(a) = a[1, 1] * a[2, 2] - a[1, 2] * a[2, 1]
--- output
m: 1 2
3 4
det:  -2
'''), "Example (run as `tavrun main.tvm geom.tvm`): the rows of a matrix are lines of their own:")
    t.example(EX(r'''
PRINTLN "café au lait, 20 °C, 3 €"
PRINTLN "α stands for ", STRLEN("α"), " character, é for ", STRLEN("é")
r = SYSTEM("echo a line of the shell")
PRINTLN "status ", r
--- tavrun output
café au lait, 20 °C, 3 €
� stands for  1  character, é for  1
a line of the shell
status  0
'''), "Example: characters outside ASCII in a module text written in UTF-8, and what a command of SYSTEM "
       "writes:")
    t.section("options", "Options", keywords=("--input", "--answers", "--memory-limit", "--threads"))
    t.text(
        "| option | meaning\n"
        "| `--input FILE` | the program's Input text (what READ INPUT and READLN INPUT read)\n"
        "| `--answers FILE` | the answers to the dialogs, one a line, used in order: `button NAME` (OK, "
        "Cancel, Abort, Retry, Ignore, Yes or No), `input TEXT` (a prompt confirmed with TEXT, at most 256 "
        "characters: the rest is cut, and the echo says so), `cancel` (a prompt cancelled), `menu N` (item N "
        "of a pop-up menu, from 1 to 100000, 0 for none), `open PATH` and `save PATH` "
        "(the file dialogs' choice; without PATH, cancelled); lines beginning with # are comments, and a "
        "byte-order mark at the start of the file is skipped. Without an answer a message box takes its "
        "default button and a prompt is confirmed empty.\n"
        "| `--memory-limit SIZE` | the most memory the run may take, counted from the run's start: the "
        "program's values, strings and frames, beyond what was held when it started (the compiled program, "
        "tavrun's own): a number of MiB, or a number with K, M, G or T; an allocation past it ends the run "
        "with \"Memory allocation failed\" at its line (exit status 2). Without it, the [memory] line of "
        "the settings file, else a default worked out when the run starts: three quarters of the memory "
        "available then (or of the control group's memory limit, if lower), and under an address-space "
        "limit (`ulimit -v`) no more than seven eighths of what the limit leaves beyond what the process "
        "maps then less 16 MiB (tavrun's room for its own messages and output). The "
        "program window's [memory] setting and default work the same way, counted from each run's start, "
        "but keep 192 MiB for the window's own images, fonts and layout; the window's own work while a run "
        "stands (and the compile before it) may go 192 MiB beyond the limit, so that a run that fills it is "
        "still reported.\n"
        "| `--threads N` | run the long numerical kernels (matrix products, LINSOL, INV, DET, arithmetic on "
        "large arrays) on N threads, N from 0 to 1024, 0 for one per core; without it the settings file's [threads] line, "
        "else one per core. The results are the same with any number.\n"
        "| `--help` | show the usage and exit")
    t.section("exit", "Exit status", keywords=("exit status",))
    t.text(
        "| status | meaning\n"
        "| 0 | the run ended normally (also by STOP)\n"
        "| 1 | compile or link errors\n"
        "| 2 | a run-time error\n"
        "| 3 | a User Break: Ctrl+C (SIGINT) stops the run; a second one ends tavrun at once\n"
        "| 64 | bad usage, or a file that cannot be read, is too large (see below) or, as the main "
        "module, is empty\n"
        "| 71 | not enough memory to go on outside the run (reading, compiling or linking the program "
        "when the system has no more, or a thread that cannot start)\n\n"
        "A module, Input text or answers file holds at most 64 MiB: a larger file is refused from its "
        "size, before it is read. A module line holds at most 500 characters (a longer one is refused "
        "with status 64), and a module at most 32,767 lines (more is a compile error, status 1). "
        "Words of the command line or of an answers file, paths and the texts of dialogs that a message "
        "repeats show a control character, or a byte that is not UTF-8, as `\\xHH`.")
    t.section("dialogs", "Dialogs in tavrun", keywords=("answers file",))
    t.text(
        "Each dialog is reported on the error output with the answer taken: a message box as `[title] text` "
        "followed by its style and the button, a prompt as `[prompt]` and the text confirmed, a menu with its "
        "items and the choice, a file dialog with its title, name and the path. The examples of this help "
        "show these reports under \"The dialogs, as tavrun reports them\".")
    t.example(EX(r'''
x = 0
INPUT "Radius?" x
IF YNMESSAGE("Area", "Compute the area?") = 1 THEN PRINTLN PI * x ^ 2
--- answers
input 2
button Yes
--- output
12.57
--- dialogs
[Radius?]
  -> OK "2"
[Area] Compute the area?
  style 0x24 -> Yes
'''), "Example (run as `tavrun --answers answers.txt main.tvm`):")
    return t


def options():
    o = Page("options.html", "Options and settings", )
    o.text(
        "Tavoret keeps its options in a settings file and reads them at start; the option dialogs change "
        "them while it runs.")
    o.section("editor", "Editor options", keywords=("Editor options", "colours", "fonts", "tab size"))
    o.text(
        "Options > Editor... opens the Editor Options dialog: the font and point size of the program pane, "
        "Bold Keywords, the colours of normal text, keywords, comments and the background, and the number "
        "of undo levels. The changes apply to every program window.")
    o.section("document", "Document options", keywords=("Document options",))
    o.text(
        "Options > Document... opens the Document Options dialog: what the documents show (View Ruler, View "
        "Top/Bottom Margins, View Whole Page, View Special Characters), Avoid Widow lines and Avoid Orphan "
        "lines, Update Fields, Use Printer Page, the Units (inch or centimetre), the foreground, "
        "background and field colours, and the number of undo levels.")
    o.section("desktop", "Desktop options", keywords=("desktop", "Panes Auto-Size",
                                                      "Ignore Compiler Warnings"))
    o.text(
        "The Options menu also holds the switches of the desktop: View Program Bar, View Document Bar, View "
        "Status Bar, Panes Auto-Size (the active pane grows) and Ignore Compiler Warnings (run without "
        "asking about warnings and notices). The place and size of the main window and the programs open "
        "at Exit are kept too: the next start opens them again.")
    o.section("settings", "The settings file", keywords=("settings", "settings file", "Tavoret.ini"))
    o.text(
        "The options are kept in `Tavoret.ini` in `$XDG_CONFIG_HOME/Tavoret/` (by default "
        "`~/.config/Tavoret/`), written when Tavoret ends. It is a text file of sections, each a line with "
        "the section's name in square brackets followed by its lines:\n\n"
        "| section | holds\n"
        "| [lastfiles] | the recently used program files of the File menu, at most 5, most recent first\n"
        "| [programs] | the programs open at the last Exit, at most 8, opened again at the next start\n"
        "| [desktop] | the main window's place and the desktop switches\n"
        "| [editor] | the editor options\n"
        "| [document] | the document options\n"
        "| [dictionary] | the personal dictionary in use\n"
        "| [eqeditor] | the options of the equation dialog\n"
        "| [memory] | the memory limit of a program's run, counted from the run's start (as tavrun's "
        "--memory-limit; without it, the default that option describes, worked out at each run's start)\n"
        "| [threads] | the number of threads of the numerical kernels (0: one per core)\n\n"
        "The [memory] and [threads] lines are there only when set. A missing section keeps the "
        "defaults. Personal dictionaries are in `~/.local/share/Tavoret/` (`$XDG_DATA_HOME/Tavoret/`).")
    return o


def pages():
    return [documents(), equations(), views(), tavrun(), options()]
