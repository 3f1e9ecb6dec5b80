"""The pages of the program window: getting started, the window and its
panes, blocks, and running a program."""

from .core import EX, Page


def start():
    st = Page("start.html", "Getting started")
    st.text(
        "Tavoret opens with the programs that were open when it was last closed, each with the module "
        "tabs it had open and the part it showed, or with a new, empty program. Each program has its own window: the **program pane** on the left, where you type the "
        "program, and the two documents on the right, the **Report** and the **Draft**, with the "
        "**message pane** below when there is something to say.")
    st.section("first", "A first program", keywords=("first program", "getting started"))
    st.text(
        "Type into the program pane:")
    st.example(EX(r'''
FOR k = 1 TO 5 DO PRINTLN k, k * k
--- output
1 1
2 4
3 9
4 16
5 25
'''), "Example (press F9 to run it):")
    st.text(
        "Press F9 (Run > Run): the program is compiled, linked and run, and what PRINTLN writes appears "
        "in the Draft. When the compiler or the run finds something wrong, the message pane lists it; "
        "select a message to see its line, and press F1 for an explanation.")
    st.section("blocks", "Loops and blocks", keywords=("indentation",))
    st.text(
        "A loop, a choice or a function whose body takes several lines needs a **block**: select the lines "
        "of the body and choose Edit > Block (Ctrl+[). The editor draws a bracket in the margin beside the "
        "block's lines; that bracket, not the indentation, is what makes them the body. Lines indented "
        "with blanks are not a block, and the compiler answers \"Unexpected ...\". See "
        "[[blocks.html|Blocks]].")
    st.example(EX(r'''
FOR k = 1 TO 3
 ┌square = k * k
 └PRINTLN k, " squared is ", square
--- output
1  squared is  1
2  squared is  4
3  squared is  9
'''), "Example (the two lines with the bracket are a block):")
    st.section("files", "Saving and opening", keywords=("save", "open", "program file", ".tav"))
    st.text(
        "File > Save (Ctrl+S) writes the program file (`.tav`), which holds the modules, the compiled code "
        "and the Report (of the Draft, its page setup and styles); File > Open (Ctrl+O) opens it again, and the files recently opened or "
        "saved are listed at the end of the File menu (a file is listed as it is opened, so one that could "
        "not be opened is there too). `tavoret file.tav ...` opens programs from the command line. The player "
        "`tavrun` runs a program without a window (see [[tavrun.html|The player tavrun]]).")
    st.section("next", "Next steps")
    st.text(
        "- [[window.html|The program window]]: the panes and the menus.\n"
        "- [[running.html|Compiling, running and debugging]]: steps, breakpoints and the inspector.\n"
        "- [[language.html|The language]] and the statements and functions it has.\n"
        "- [[documents.html|The documents]] and [[views.html|live and frozen views]] of the program's "
        "variables.")
    return st


def window():
    w = Page("window.html", "The program window")
    w.text(
        "Tavoret's main window holds the menus, the program bar (buttons for files, editing, searching, "
        "running and the panes), the document bar (styles, fonts and formatting of the documents) and the "
        "status line, and one window for each open program. Options > View Program Bar, View Document Bar "
        "and View Status Bar show and hide the bars.")
    w.section("panes", "The panes of a program window", keywords=("pane", "program window", "window"))
    w.text(
        "A program window has three areas:\n\n"
        "- the **program area**: the program pane, with a tab below it for each part of the program it "
        "can show: Main (the main module), each module, Extra (the Extra module) and Input (the Input "
        "text);\n"
        "- the **document area**: the Report and the Draft, with a tab for each below them;\n"
        "- the **bottom area**, across the window: the message pane, shown when there are messages.\n\n"
        "The bars between the areas can be dragged. Window > Horizontal Split (Shift+F9) puts the "
        "documents above the program pane, Vertical Split (Shift+F8) beside it, each with half the room; "
        "Maximize Pane (Shift+F7) gives the whole window to the active pane (a split, or a drag of a bar, "
        "shares it out again); Toggle Panes (Shift+F6) "
        "exchanges the room of the program pane and the documents and moves the focus to the other. Window > Message (Ctrl+M) shows the message pane, Window > Report, Draft "
        "and Report/Draft (Ctrl+D) choose the document, Window > Editor > Main (or a module), Extra and Input the "
        "part of the program shown (as the tabs do). With Options > Panes Auto-Size checked, the pane that gets the focus grows.")
    w.section("statusline", "The status line", keywords=("status line",))
    w.text(
        "The status line shows what the active pane is (\"Editor\", \"Report\", \"Draft\"), the line and "
        "column of the caret in the program pane or the page in a document, \"Modified\" for a changed "
        "module, and the state of a running program.")
    w.section("editor", "The program pane", keywords=("program pane", "editor", "highlighting",
                                                      "keyword help"))
    w.text(
        "The program pane is a text editor with the language's colours: keywords, comments and strings "
        "stand out. Lines may hold at most 500 characters; a longer line pasted into the pane is wrapped "
        "onto new lines and a message says so (a blank where a line breaks goes, as blanks at the end of "
        "any line do). Besides typing, it has:\n\n"
        "- blocks, made, folded, disabled and removed with the block commands (see [[blocks.html|Blocks]]);\n"
        "- help: Ctrl+F1, or a right click on a keyword, shows the keyword's help;\n"
        "- inspection: F12 at a name, or a right click on it, opens the inspector on that variable "
        "(see [[running.html#inspector|The inspector]]);\n"
        "- breakpoints: F4, or a click in the left margin, marks the line (see "
        "[[running.html#breakpoints|Breakpoints]]);\n"
        "- Edit > Undo (Ctrl+Z) and Redo (Ctrl+Shift+Z), Cut, Copy, Paste, Delete Line (Ctrl+Y), Select "
        "All (Ctrl+A); Search > Find (Ctrl+F), Find Again (F3), Replace (Ctrl+H), Replace Again (F2), "
        "Go to Line.\n\n"
        "A click into a pane that does not have the focus only gives it the focus: the caret and the "
        "selection stay where they were, so F4 or F12 right after it acts on the caret's old line. Click "
        "again to move the caret. This holds for every pane, the documents included.\n\n"
        "Options > Editor sets the font, the colours and the number of undo levels.")
    w.section("modules", "Modules", keywords=("module", "modules", "Modules dialog", "sub-module"))
    w.text(
        "A program is its main module and the modules it uses, each a program file (`.tav`) of its own "
        "or a library (`.qlb`). File > Modules... opens the Modules window: the list of the program's "
        "modules, each with its Name (the name that calls write before the dot: `geom.area(2, 3)`) and its "
        "File. Insert adds an entry (Browse... chooses the file), Remove takes the selected one out, and "
        "the arrows of Move change the order: a call of a function that the calling module does not "
        "define goes to the first module of its list that does (the modules that a module or a library "
        "uses in turn serve that module alone, see [[language.html#functions|Functions and modules]]). "
        "Open Module shows the selected module "
        "under a tab of the program area, Close Module closes its tab, and Reload reads the modules again "
        "from their files. Directory is the folder where the files are looked for, the program's own when "
        "Auto is checked. The list can be changed only while no program runs. File > Close Module, Save "
        "Module and Save Module As work on the module shown. When a program or module file is saved, "
        "every other window that shows it under a module tab asks whether to reload it from the disk "
        "(and asks again before it discards changes made there); a window that uses it without showing "
        "its text reads it again at once, and a running program asks when it stops. A window whose own "
        "program is that file is not asked: it keeps what it shows, and its next Save asks before it "
        "overwrites the file.\n\n"
        "File > Create Executable writes the program as an executable for `tavrun` (`.qex`); File > Create "
        "Library writes it as a library (`.qlb`), whose compiled modules other programs can use without "
        "their text.")
    w.section("extra", "The Extra module", keywords=("Extra module",))
    w.text(
        "File > Open Extra Module gives the program an Extra module, shown under the Extra tab of the "
        "program area: a small program of its own whose main variables are those of the main program "
        "with the same names (its compile knows them once the main program is made, and does not warn "
        "that they are used before they are defined). While its tab is shown, Run, the steps and Stop "
        "work on it, so that it is the place for trying statements on the program's variables or "
        "printing them; the main program "
        "and the Extra module cannot run at the same time (choosing the other tab while one runs only "
        "beeps). Edit > Clear Extra Module empties it; File > Close Extra Module closes it. It is saved "
        "in the program file.")
    w.section("input", "The Input text", keywords=("input file", "Input text"))
    w.text(
        "File > New Input File or Open Input File... gives the program an Input text, shown under the "
        "Input tab of the program area (Window > Input): the text that [[READ]] INPUT, READTAB INPUT and READLN INPUT read "
        "and [[EOF]](INPUT) asks about. It is saved as its own text file (Save Input File), whose name the "
        "program file keeps.")
    w.section("menus", "Menus", keywords=("menus", "keys", "keyboard"))
    w.text(
        "| menu | commands\n"
        "| File | New (Ctrl+N), Open (Ctrl+O), Close (Ctrl+F4), Close All, Save (Ctrl+S), Save As, Save Report "
        "As, Save Draft As, Save All (Ctrl+Shift+S); Modules, Close Module, Save Module, Save Module As; "
        "Open Extra Module, Close Extra Module; New Input File, Open Input File, Close Input File, Save "
        "Input File, Save Input File As; Create Executable, Create Library; Print (Ctrl+P), Printer Setup; "
        "Exit (Alt+F4); the recent files\n"
        "| Edit | Undo (Ctrl+Z), Redo (Ctrl+Shift+Z), Cut (Ctrl+X), Copy (Ctrl+C), Paste (Ctrl+V), Paste "
        "Special, Delete, Delete Line (Ctrl+Y), Select All (Ctrl+A), Clear Extra Module, Clear Draft, "
        "Block (Ctrl+[), Fold (Ctrl+Shift+F)\n"
        "| Search | Find (Ctrl+F), Find Again (F3), Replace (Ctrl+H), Replace Again (F2), Go to Top "
        "(Ctrl+Home), Go to End (Ctrl+End), Go to Line, Go to Page, Go to Execution point\n"
        "| Insert (documents) | Viewer (F11): Variable, Table, Graph, Image; Field: Figure, Table, Reference, "
        "Equation and Page numbers; Caption: Figure, Table and Reference captions; Date; Equation (Ctrl+Q), "
        "Expression, Picture; Page break (Ctrl+Enter), Line break (Shift+Enter), Nonbreaking space "
        "(Ctrl+Shift+Space)\n"
        "| Format (documents) | Character, Paragraph, Style, Page, Define Styles\n"
        "| Tools (documents) | Document spelling, Word spelling (Ctrl+W), Dictionary, Character Map\n"
        "| Run | Compile Module, Make (Ctrl+F9), Run (F9), Step Into (F7), Step Over (F8), Pause (F6), Stop "
        "(F5); Calling Function (Ctrl+<), Called Function (Ctrl+>), Go to Execution point; Inspect (F12), "
        "Breakpoint (F4), Clear Breakpoints; Next Error (Ctrl+Shift+>), Previous Error (Ctrl+Shift+<)\n"
        "| Options | Editor, Document; View Program Bar, View Document Bar, View Status Bar; Panes Auto-Size, "
        "Ignore Compiler Warnings; View Document Ruler, Margins, Whole page, Special characters; Update "
        "Document Fields; Inch, Centimeters\n"
        "| Window | Horizontal Split (Shift+F9), Vertical Split (Shift+F8), Maximize Pane (Shift+F7), Toggle "
        "Panes (Shift+F6); Message (Ctrl+M), Report, Draft, Report/Draft (Ctrl+D); Input, Extra; Editor: "
        "Main and the modules; the open programs\n"
        "| Help | Contents (F1), Search (Ctrl+F1), About Tavoret\n\n"
        "The Insert, Format and Tools menus are there while a document has the focus.")
    w.section("help", "Help", keywords=("Help", "keyword index", "F1"))
    w.text(
        "Help > Contents (F1) opens this help at its contents, or, when a line of the message pane is "
        "selected, at that message's topic. Ctrl+F1 in the program pane shows the help on the keyword at "
        "the caret; a right click on a keyword does the same. Help > Search opens the Index tab of the "
        "help window: type the first letters of a keyword, a statement, a function, an operator or a "
        "subject, and the nearest entry is selected; Enter or a double click shows it. The Contents tab "
        "lists the pages and their sections.")
    return w


def blocks():
    b = Page("blocks.html", "Blocks")
    b.text(
        "A block is a run of lines that belong together: the body of a loop, of a function, of a branch "
        "of IF or CASE, the rows of a table of values. The program editor shows a block as a bracket in the "
        "left margin, one column of marks for each level of nesting; the compiler sees where each block "
        "begins and ends. Blocks are part of the program's text and are saved with it.\n\n"
        "**Indentation is not structure.** Blanks or tabs at the start of a line do not put it in a block: "
        "the compiler ignores them, and a loop body written only with indentation is answered with "
        "\"Unexpected ...\" (message 1022) at its first line. Make the block with the block command.")
    b.example(EX(r'''
FOR i = 1 TO 3
    PRINTLN i
--- output
--- messages
Main - Error (line 2): Unexpected 'PRINTLN'
'''), "Example: indentation alone makes no block:")
    b.example(EX(r'''
FOR i = 1 TO 3
 [PRINTLN i
--- output
1
2
3
'''), "The same loop with its body made a block (Edit > Block):")
    b.section("make", "Making a block", keywords=("block", "make a block", "Ctrl+["))
    b.text(
        "- Select the lines (at least part of each) and choose Edit > Block (Ctrl+[): they become one block, "
        "inside the block that holds them.\n"
        "- With no selection, Edit > Block makes a one-line block of the text from the caret to the end of "
        "the line (splitting the line at the caret).\n"
        "- With the caret on a block's bracket, Edit > Block puts that whole block inside a new, outer "
        "block.\n\n"
        "New lines typed inside a block belong to it: Enter at the end of a block line continues the "
        "block. Enter with the caret on a block's first bracket inserts a line above the block; on a "
        "later line's bracket it splits the block in two. A line closes at most one block and opens at "
        "most one: where blocks end or begin together the editor keeps an empty line of the outer block "
        "(as the last line of the loop below), and between two blocks of the same level an empty line, "
        "whose deletion joins them.")
    b.example(EX(r'''
FUNCTION mean_of(v)
 ┌n = LENGTH(v)
 └RETURN SUM(v) / n
ARRAY data = 2, 4, 9
FOR i = 1 TO 2
 ┌IF i = 1
 │ [PRINTLN "mean: ", mean_of(data)
 │ELSE
 │ [PRINTLN "max: ", MAX(data)
 └
--- output
mean:  5
max:  9
'''), "Example: a function body, and blocks nested in a loop:")
    b.section("remove", "Removing a block", keywords=("remove a block",))
    b.text(
        "Put the caret on the block's bracket (Home, then the Left arrow, or a click on the bracket) and "
        "press Delete (or select only bracket marks and delete them): the block's column of marks goes, "
        "and its lines stay, now part of the enclosing block. Backspace does not delete marks. Deleting "
        "whole lines keeps the blocks around them well formed.")
    b.section("fold", "Folding", keywords=("fold", "folding", "Ctrl+Shift+F"))
    b.text(
        "Edit > Fold (Ctrl+Shift+F) with the caret in a block of more than one line folds it: only its "
        "first line's bracket stays visible, drawn closed, and the lines below it are hidden. The same "
        "command on the folded line unfolds it. Folds change only the view: the program is the same. "
        "Messages about a hidden line show the line number of the fold; going to an error or to the "
        "execution point unfolds what hides it.")
    b.section("disable", "Disabling a block", keywords=("disable", "disabled block", "comment out"))
    b.text(
        "Type a back-quote ({bq}) with the caret on a block's bracket (Home, then the Left arrow): the "
        "block is disabled, its bracket is drawn as {bq} and its lines in the comment colour, and the compiler skips it as if it were a comment. "
        "A back-quote on the mark again, or Delete on it, enables it. This is the way to switch parts of a "
        "program off and on without losing them.")
    b.example(EX(r'''
x = 1
`┌PRINTLN "this block is disabled"
`└x = 2
PRINTLN "x is ", x
--- output
x is  1
'''), "Example: the block of two lines is disabled, so it does not run:")
    b.section("tables", "Blocks of rows", keywords=("table of rows",))
    b.text(
        "A matrix is written as a block of rows after `=`, one row a line; an array of three dimensions as "
        "a block that holds blocks of rows, separated by lines of the outer block (see [[ARRAY]]).")
    b.section("files", "Blocks in module files", keywords=("block marks", "module file"))
    b.text(
        "In the program file the blocks are kept with the text. A module written as a plain text file "
        "(the `.tvm` files that `tavrun` runs; Save Module As writes a module file, `.tav`) holds them as control characters at the "
        "start of each block line: two per level, the first 16 (enabled) or 17 (disabled), the second 18 "
        "(a middle line), 19 (a one-line block), 20 (the first line) or 21 (the last line). Editors that "
        "show control characters show them; the blanks of the indentation are only decoration. Such a "
        "file is read back as every text file the program editor reads: as UTF-8, or as Windows-1252 when "
        "its bytes are not valid UTF-8. A character that 1252 holds (\u00e9, \u00b0, \u20ac) is kept, a tab "
        "becomes a blank, a control character becomes ~, and any other character (\u03b1, \u2192) is kept "
        "as one the program's strings cannot hold, shown as \ufffd: a file name holding it is refused "
        "with \"File Open error\". The program file keeps the characters as typed.")
    return b


def running():
    r = Page("running.html", "Compiling, running and debugging")
    r.text(
        "A program is compiled module by module, linked, and run in short time slices, so that the windows "
        "stay usable while it runs. The Run menu and the program bar hold the commands.")
    r.section("make", "Compiling and making", keywords=("compile", "Make", "link", "Ctrl+F9"))
    r.text(
        "Run > Compile Module compiles the module shown. Make (Ctrl+F9) compiles every module changed "
        "since its last compilation and links the program: the calls between modules, the COMMON "
        "variables and the user libraries. Errors, warnings and notices go to the message pane (see "
        "[[messages.html|Compiler and link messages]]); before running a program with warnings or "
        "notices the window asks \"Compilation Warnings. Ignore?\", unless Options > Ignore Compiler "
        "Warnings is checked.")
    r.section("run", "Running", keywords=("Run", "F9", "stopping a program",
                                                      "pausing a program"))
    r.text(
        "Run (F9) makes the program when needed and runs it from the start, or goes on after a pause. "
        "While it runs, the documents cannot be edited. Pause (F6) stops it at the next line and shows that "
        "line with the execution marker (a green line across the top of the line); the status line says "
        "\"Pause\", and Run goes on from there. Stop (F5) asks \"Stop ...?\" with the program's name and "
        "ends the run; when the program is inside a numerical routine that calls its own functions (ROOT, "
        "DEFINT, ...), inside a long built-in call (any built-in whose work grows with its operands: a "
        "function of a large array, a sort, an interpolation, a fit, an FFT, LINSOL or INV of a large "
        "matrix, a read of a data file or of the Input text, a long range, a PRINT or a WRITE of a large "
        "array) or "
        "inside a library call, the run ends there with \"User Break\" and the assignment of its result "
        "does not happen (a PRINT stopped part way writes nothing; a WRITE leaves in the file what it "
        "wrote before the stop, and a String variable as it was). A statement that the Stop ends leaves every variable, and a data file's "
        "place or the Input text's, as it was before the statement: an assignment, CLEAR, a READ, a shape declaration, FFT or "
        "SHIFFT writes into a fresh copy that takes the variable's place only when whole, or keeps the old "
        "values of the elements it changes and puts them back. Only a short write goes into the variable "
        "itself and finishes before the Stop is taken: a few elements, numbers copied, cleared or chosen by "
        "a mask up to 64 MB, numbers that +=, -=, *= or /= computes without changing their type up to 8 MB "
        "(not a complex /= by complex numbers; some hundredths of a second at most), or any write when memory has no room for the copy. "
        "While such a call runs "
        "the window still repaints and its menus open. The program's PRINT "
        "output, graphs and tables go into the Draft; the live views of both "
        "documents redraw as their variables change. A run-time error stops the run and marks its line "
        "(see [[errors.html|Run-time errors]]).")
    r.section("step", "Stepping", keywords=("Step Into", "Step Over", "F7", "F8", "execution point",
                                             "single step"))
    r.text(
        "Step Into (F7) runs one line and pauses again, going into the functions that the line calls; Step "
        "Over (F8) runs the line with the calls it makes. A step at the start begins the run. While paused, "
        "Go to Execution point shows the line that runs next, Calling Function (Ctrl+<) shows the line from "
        "which the current function was called (marked with a dotted line) and Called Function (Ctrl+>) goes "
        "back down.")
    r.section("breakpoints", "Breakpoints", keywords=("breakpoint", "F4"))
    r.text(
        "Run > Breakpoint (F4), or a click in the left margin of the program pane, sets a breakpoint on the "
        "caret's line or removes it; the line is shown on a band of colour. A run pauses before a line with a "
        "breakpoint. A breakpoint on a line without code (a comment, an empty line) stops at the next line "
        "that has code in the same function. Clear Breakpoints removes the breakpoints of every module.")
    r.section("inspector", "The inspector", keywords=("inspector", "inspect", "F12", "variables"))
    r.text(
        "Inspect (F12), or a right click on a name in the program pane, opens the inspector on that variable "
        "of the function that holds the line. It shows the Name (type another name to see that variable), "
        "the Kind (scalar, array, ...), Type, Dim (the number of dimensions) and Length, and the values "
        "in a list beside their indexes; for an array of more dimensions the Index boxes choose the part "
        "shown. With Watch checked it follows the running program and shows the values of each pause; "
        "Update reads them again. While Watch is checked the program runs one statement at a time and "
        "the inspector shows the variable again about 30 times a second, so a run of many short statements "
        "takes longer: FOR k = 1 TO 200000 DO s = s + k took 0.07 to 0.11 s watched against 0.005 to "
        "0.015 s unwatched on our machine (10 to 30 times as long; a statement that does real work hardly "
        "notices). The inspector opens with Watch checked; click the box to uncheck it for a run at full "
        "speed. The lines below name the function whose variable is shown and the one "
        "where the program stands; Calling Function and Called Function move between the active calls.")
    r.section("messages", "The message pane", keywords=("message pane", "messages", "Next Error", "F1 on a "
                                                         "message"))
    r.text(
        "The message pane lists errors first, then warnings, then notices. Selecting a line shows its place "
        "in the module; Next Error (Ctrl+Shift+>) and Previous Error (Ctrl+Shift+<) move through the list; "
        "F1 shows the help topic of the selected message. A run-time error's line is marked in dark red in "
        "the program pane.")
    r.section("executable", "Executables and libraries", keywords=("executable", ".qex", "library", ".qlb",
                                                                   "Create Executable"))
    r.text(
        "File > Create Executable writes the compiled program with its documents into a `.qex` file that "
        "`tavrun` runs without the program's text; File > Create Library writes the compiled modules into "
        "a `.qlb` file that other programs can add as a module (File > Modules) without its text.")
    return r


def pages():
    return [start(), window(), blocks(), running()]
