// qModuleEditor: what a module entry needs of the editor that holds its
// text. The program pane implements it; the entry owns its editor through
// it and never sees a window. Tests implement it over the text model.
#pragma once

class qFileStream;
class qProc;

class qModuleEditor {
public:
    virtual ~qModuleEditor() = default;

    // Writes the editor record (the module text) at the stream's position;
    // 1 when the stream's error word is still clear. Does not change the
    // modified state: a save marks the editor saved only once the whole
    // file is in place (markSaved).
    virtual int writeRecord(qFileStream& stream) = 0;
    // The text is now what the file holds.
    virtual void markSaved() = 0;
    // The text changed since it was last saved.
    virtual bool isModified() const = 0;
    // The text changed since it was last compiled (or was never compiled).
    virtual bool changedSinceCompiled() const = 0;
    // The module's compiled-code holder the editor points at (breakpoints,
    // inspection, the error list's shifts); null when it has none.
    virtual void setCompiledModule(qProc* proc) = 0;
    virtual qProc* compiledModule() const = 0;
    // Reads an editor record into the editor (the text replaced); 1 on
    // success. The text then counts as saved.
    virtual int readRecord(qFileStream& /*stream*/) { return 0; }
    // Lines of the text (the Extra module is saved only when it has one).
    virtual int lineCount() const { return 1; }
    // The text counts as not compiled: the code read with it does not
    // belong to it (or none was read).
    virtual void markNotCompiled() {}
    // The error-line marker (-1: none) and the keyboard focus, for the
    // message pane that shows where a message points.
    virtual void setErrorLine(int /*line*/) {}
    virtual void takeFocus() {}
};
