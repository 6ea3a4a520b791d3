// A registry key under HKEY_LOCAL_MACHINE as it was at one moment: absent, or present with
// every value it held (name, type and bytes). Restore brings it back to that state, so that
// a run that is undone leaves an earlier installation's registration exactly as it was.
#pragma once

#include <windows.h>

#include <memory>

#include "xml/list.h"

class SavedKey {
 public:
  SavedKey();
  ~SavedKey();
  SavedKey(const SavedKey&) = delete;
  SavedKey& operator=(const SavedKey&) = delete;

  // Reads HKEY_LOCAL_MACHINE\parent\name. False when the key exists but cannot be read
  // whole, or memory ran out.
  bool Take(const char* parent, const char* name);

  // Deletes the key when it did not exist (and holds no sub-key); otherwise gives it back
  // exactly the values it had. Failures are passed over.
  void Restore() const;

 private:
  struct Value;
  bool ReadValues(HKEY key);

  std::unique_ptr<char[]> parent_;
  std::unique_ptr<char[]> name_;
  bool existed_ = false;
  List<Value> values_;
};
