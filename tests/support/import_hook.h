// Watches this test program's own calls of a system function, for tests of the order in
// which the program's code makes calls whose effect Wine does not show (RegFlushKey writes
// nothing under Wine 8). The code under test is linked into the test program, so its calls
// go through the program's import table: the hook replaces the function's entry there, and
// the replacement can call the original.
#pragma once

#include <windows.h>

#include <string>

class ImportHook {
 public:
  // Replaces dll's function (as imported: "RegFlushKey") by replacement, a function of the
  // same type, until the hook ends.
  ImportHook(const char* dll, const char* function, void* replacement);
  ImportHook(const ImportHook&) = delete;
  ImportHook& operator=(const ImportHook&) = delete;
  ~ImportHook();
  // False when the program does not import the function.
  bool ok() const { return entry_ != nullptr; }
  // The function the entry held before.
  void* original() const { return original_; }

 private:
  void** entry_ = nullptr;
  void* original_ = nullptr;
};

// The registry's own name of an open key ("\\REGISTRY\\MACHINE\\SOFTWARE\\..."), for a hook that
// records which key a call was given; empty when it cannot be told.
std::string RegistryName(HKEY key);
