// An environment variable set (or unset) for the length of a scope, given
// back as it was when the scope ends.
#pragma once

#include <cstdlib>
#include <string>

class tavEnvScope {
public:
    // value null: the variable is unset for the scope.
    tavEnvScope(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~tavEnvScope() {
        if (had_) setenv(name_.c_str(), old_.c_str(), 1);
        else unsetenv(name_.c_str());
    }
    tavEnvScope(const tavEnvScope&) = delete;
    tavEnvScope& operator=(const tavEnvScope&) = delete;

private:
    std::string name_, old_;
    bool had_ = false;
};
