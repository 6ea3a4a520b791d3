// The uninstaller's texts, in the voice of Setup's dialogs, and the closing message that
// names what stayed. Pure: built and tested natively. The question and the dialogs' fixed
// texts live in the dialog templates (uninstall.rc).
#pragma once

#include <cstddef>

#include "uninstall/removal_plan.h"

// Each takes one path (%s).
constexpr const char* RecordUnreadableText =
    "Uninstall cannot read the file %s, which lists what Setup installed.\n\n"
    "Nothing was removed.";
constexpr const char* RecordDamagedText =
    "The file %s, which lists what Setup installed, is damaged or does not belong to Tavlo.\n\n"
    "Nothing was removed.";
constexpr const char* CannotStartText =
    "Uninstall cannot prepare its working copy in %s.\n\nNothing was removed.";
constexpr const char* FileInUseText =
    "Uninstall cannot remove the file:\n%s\n\nIt is probably in use. Close Tavlo and click "
    "Retry to try again, or click Cancel to stop; what is not removed yet stays installed.";

constexpr const char* CancelledText =
    "Uninstall is not complete: Tavlo was not completely removed from your computer.\n\n"
    "You may run the uninstall program at a later time to remove the rest.";
constexpr const char* RemovedText = "Tavlo was successfully removed from your computer.";
// After the items that stayed, when the uninstaller stays too (%s: its folder).
constexpr const char* KeptText =
    "\n\nThe uninstall program stays in %s with its list of these items: run it again once "
    "they are gone.";

// Room for every message: the longest names ten items and their folders.
constexpr size_t MessageSize = 8192;

// What stayed after a removal: files, folders, things the user made in them, registry
// keys. Named in the closing message, the first few of them in full. Only what the record
// lists makes the uninstall a failure; what the user has in its folders was never the
// uninstall's to remove.
class Leftovers {
 public:
  static constexpr int ShownItems = 10;
  static constexpr size_t ItemSize = 2 * (MaxPathLength + 1);

  // A file or folder the record lists, by its full path; one already held in any letter
  // case is not added again. A path too long for an item is cut.
  void AddPath(const char* path) { Add(path, true, true); }
  // The same for what the user has in a folder that stayed: made there, or put there by
  // another program.
  void AddUsersPath(const char* path) { Add(path, true, false); }
  // A registry key the record lists, by its full name; or a path that names a device, which
  // no folder holds.
  void AddName(const char* name) { Add(name, false, true); }
  int count() const { return count_; }
  // Whether anything the record lists stayed.
  bool anyOfTheRecord() const { return ofTheRecord_; }

  // RemovedText when nothing stayed; otherwise the items (the first ShownItems of them)
  // and the folders that hold them. keptIn: the folder where the uninstaller stays with
  // its record of them, to be run again; null when it went.
  void FinalMessage(char* out, size_t size, const char* keptIn = nullptr) const;

 private:
  void Add(const char* item, bool isPath, bool ofTheRecord);
  int shown() const { return count_ < ShownItems ? count_ : ShownItems; }
  // The distinct folders that hold the paths shown, in the order they are first met.
  int Folders(char (&folders)[ShownItems][ItemSize]) const;

  char items_[ShownItems][ItemSize];
  bool isPath_[ShownItems];
  int count_ = 0;
  bool ofTheRecord_ = false;
};
