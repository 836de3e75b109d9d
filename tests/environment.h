// Setting and clearing an environment variable on every platform the tests run on
// (the Windows C library has no setenv or unsetenv).
#pragma once

#include <cstdlib>

namespace kh::test {

inline void setEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

inline void unsetEnvironment(const char* name) {
#ifdef _WIN32
    _putenv_s(name, "");  // an empty value removes the variable there
#else
    unsetenv(name);
#endif
}

}  // namespace kh::test
