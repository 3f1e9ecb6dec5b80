// qCompiledModule: what a document needs of the program module its live
// objects bind to - the module's variables, once it is compiled. The
// program layer answers it (each module entry does), so that the document
// editor knows neither the compiler nor the interpreter.
#pragma once

class qExModule;

class qCompiledModule {
public:
    // The compiled module's variables; null while it holds no code.
    virtual qExModule* compiledVariables() const = 0;

protected:
    ~qCompiledModule() = default;
};
