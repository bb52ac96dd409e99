// Setting and clearing environment variables from a test, on both platforms.
#pragma once

#include <cstdlib>
#ifdef _WIN32
#include <windows.h>
#endif

// value == nullptr removes the variable.
inline void SetTestEnv(const char* name, const char* value) {
#ifdef _WIN32
  SetEnvironmentVariableA(name, value);
#else
  if (value) setenv(name, value, 1); else unsetenv(name);
#endif
}
