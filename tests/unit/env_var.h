// Test helper: one environment variable set, or unset, for a scope, and put
// back as it was afterwards.
#pragma once

#include <cstdlib>
#include <string>

class env_var {
  public:
    // A null value unsets the variable.
    env_var(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~env_var() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }
    env_var(const env_var&) = delete;
    env_var& operator=(const env_var&) = delete;

  private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};
