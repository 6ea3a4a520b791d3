// The shell's special folders, and the owner of the item-id lists it hands out.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include "setup/state.h"

// The file-system path of a special folder (CSIDL_PROGRAMS, CSIDL_DESKTOPDIRECTORY, ...)
// into out, which holds at least MAX_PATH bytes. On false out is unchanged.
bool GetSpecialFolderPath(HWND owner, int folder, char* out);

// An item-id list from the shell, freed through the shell's task allocator.
class ItemIdList {
 public:
  ItemIdList() = default;
  ItemIdList(const ItemIdList&) = delete;
  ItemIdList& operator=(const ItemIdList&) = delete;
  ~ItemIdList() { Reset(nullptr); }
  void Reset(LPITEMIDLIST list) {
    if (list_ != nullptr && setupState.shellAllocator != nullptr)
      setupState.shellAllocator->Free(list_);
    list_ = list;
  }
  LPITEMIDLIST get() const { return list_; }
  LPITEMIDLIST* out() {
    Reset(nullptr);
    return &list_;
  }

 private:
  LPITEMIDLIST list_ = nullptr;
};
