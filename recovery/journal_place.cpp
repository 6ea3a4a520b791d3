#include "recovery/journal_place.h"

#include <aclapi.h>
#include <ntsecapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <cstring>

#include "common/file_error.h"
#include "common/product.h"
#include "common/system_paths.h"
#include "common/text.h"

namespace {

constexpr const char* JournalFolderName = "Tavlo Setup";
constexpr const char* JournalFileName = "Journal.dat";
constexpr const char* IdValue = "Journal id";
constexpr const char* MakerFolderMadeValue = "Maker folder made";

// The permissions of the place's folders, files and run key, with the owner (the
// administrators, or the place's user) and the grant of the place's user (none in the
// machine's place) to be put in for the two %s.
//
// Owned by the administrators; the system and the administrators may do everything, nobody
// else anything; nothing is inherited from the folders above (P).
constexpr const char* AdministratorsOnly = "O:%sD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)%s";
// The maker's folder as a run makes it: the administrators', and users may read it (what
// another product of the maker puts there later gets that too, unless it says otherwise).
constexpr const char* MakerFolderPermissions =
    "O:%sD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)%s(A;OICI;0x1200a9;;;BU)";
// The run key: nobody else may even read the id.
constexpr const char* RunKeyPermissions = "O:%sD:P(A;CI;KA;;;SY)(A;CI;KA;;;BA)%s";
constexpr const char* UserFolderGrant = "(A;OICI;FA;;;%s)";
constexpr const char* UserKeyGrant = "(A;CI;KA;;;%s)";
constexpr size_t SddlSize = 256 + 2 * SidTextSize;

// What changes a file, or what a folder holds: writing, adding, deleting, and taking over
// its permissions or its ownership.
constexpr DWORD ChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | DELETE |
                               WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL |
                               MAXIMUM_ALLOWED;
// What takes a folder, or what it holds, away: renaming or deleting either, and taking over
// its permissions or its ownership.
constexpr DWORD RemoveRights =
    FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_ALL | MAXIMUM_ALLOWED;

// Permissions of the place's for pattern, one of those above, with the user's text (empty
// for the machine's place) put in, into out; a text no descriptor is made of when they do
// not fit. Returns out.
const char* PlaceSddl(const char* user, const char* pattern, const char* userGrant,
                      char (&out)[SddlSize]) {
  char grant[SidTextSize + 16] = "";
  const bool own = user[0] != '\0';
  if ((own && !FormatText(grant, sizeof grant, userGrant, user)) ||
      !FormatText(out, sizeof out, pattern, own ? user : "BA", grant))
    CopyText(out, "!");
  return out;
}

// A descriptor of the place's permissions (above).
class PlaceDescriptor {
 public:
  PlaceDescriptor(const char* user, const char* pattern, const char* userGrant)
      : descriptor_(PlaceSddl(user, pattern, userGrant, text_)) {}
  bool ok() const { return descriptor_.ok(); }
  PSECURITY_DESCRIPTOR get() const { return descriptor_.get(); }
  SECURITY_ATTRIBUTES* attributes() { return descriptor_.attributes(); }

 private:
  char text_[SddlSize];
  SecurityDescriptor descriptor_;
};

// Whether sid may change the place: the administrators, the system, or the place's user
// (null for the machine's place).
bool IsTrustee(PSID sid, PSID user) {
  return sid != nullptr &&
         (IsWellKnownSid(sid, WinLocalSystemSid) ||
          IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
          (user != nullptr && EqualSid(sid, user)));
}

// The place's user as a SID, into user; nothing for the machine's place. False when the
// text is no SID.
bool PlaceUserSid(const JournalPlace& place, LocalMemory& user) {
  return place.user[0] == '\0' ||
         ConvertStringSidToSidA(place.user, reinterpret_cast<PSID*>(user.out()));
}

bool IsDenial(BYTE type) {
  return type == ACCESS_DENIED_ACE_TYPE || type == ACCESS_DENIED_OBJECT_ACE_TYPE ||
         type == ACCESS_DENIED_CALLBACK_ACE_TYPE ||
         type == ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE;
}

// Whether the descriptor is owned by the administrators or the system (or user, when not
// null) and gives nobody else any of these rights.
bool OnlyTrusteesHave(PSECURITY_DESCRIPTOR descriptor, DWORD rights, PSID user) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  BOOL present = FALSE, defaulted = FALSE;
  // The owner can always give itself any right.
  if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) ||
      !IsTrustee(owner, user))
    return false;
  // No list of permissions at all lets everybody do everything.
  if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present ||
      dacl == nullptr)
    return false;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(dacl, i, &entry)) return false;
    const ACE_HEADER* header = static_cast<const ACE_HEADER*>(entry);
    // Entries only for what is made inside, and denials, give nobody a right here.
    if ((header->AceFlags & INHERIT_ONLY_ACE) || IsDenial(header->AceType)) continue;
    // Grants of other forms (conditions, object types) are not read here: not trusted.
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) return false;
    const ACCESS_ALLOWED_ACE* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    if ((allowed->Mask & rights) != 0 &&
        !IsTrustee(const_cast<DWORD*>(&allowed->SidStart), user))
      return false;
  }
  return true;
}

// Gives the open file or folder the place's owner and its administrators-only permissions.
bool GiveAdministratorsOnly(const JournalPlace& place, HANDLE item) {
  PlaceDescriptor descriptor(place.user, AdministratorsOnly, UserFolderGrant);
  PSID owner = nullptr;
  PACL dacl = nullptr;
  BOOL present = FALSE, defaulted = FALSE;
  return descriptor.ok() &&
         GetSecurityDescriptorOwner(descriptor.get(), &owner, &defaulted) &&
         GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted) &&
         SetSecurityInfo(item, SE_FILE_OBJECT,
                         OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                             PROTECTED_DACL_SECURITY_INFORMATION,
                         owner, nullptr, dacl, nullptr) == ERROR_SUCCESS;
}

// Whether the open file or folder's owner and permissions give nobody but the place's
// trustees these rights.
bool ReadsAsOnlyAdministrators(const JournalPlace& place, HANDLE item, DWORD rights) {
  LocalMemory descriptor, user;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  return PlaceUserSid(place, user) &&
         GetSecurityInfo(item, SE_FILE_OBJECT,
                         OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                         nullptr, &dacl, nullptr, descriptor.out()) == ERROR_SUCCESS &&
         OnlyTrusteesHave(descriptor.get(), rights, static_cast<PSID>(user.get()));
}

// The item itself, never what a link in its place leads to; false when it is a link or not
// of the kind asked.
bool OpenItself(const char* path, DWORD access, bool folder, Handle& item) {
  item.Reset(CreateFileA(path, access, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | (folder ? FILE_FLAG_BACKUP_SEMANTICS : 0),
                         nullptr));
  BY_HANDLE_FILE_INFORMATION information;
  if (!item.valid() || !GetFileInformationByHandle(item.get(), &information)) return false;
  DWORD attributes = information.dwFileAttributes;
  return !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folder;
}

// The file or folder at path, opened only to be looked at, through any link on the way.
HANDLE OpenToLookAt(const char* path) {
  return CreateFileA(path, FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool FinalPathOf(const char* path, char (&final)[FinalPathSize]) {
  Handle item(OpenToLookAt(path));
  return item.valid() && FinalPath(item.get(), final);
}

// Whether the open item, named path below the place's base, is where that name says: its
// final path is the base's own followed by the same names. A link on the way (Windows
// shows it as a reparse point; Wine 8 follows a Unix link even when asked not to) leads
// elsewhere.
bool IsAt(const JournalPlace& place, HANDLE item, const char* path) {
  const size_t baseLength = strlen(place.base);
  char base[FinalPathSize], final[FinalPathSize], expected[FinalPathSize];
  return StartsWithNoCase(path, place.base) && path[baseLength] == '\\' &&
         FinalPathOf(place.base, base) && FinalPath(item, final) &&
         FormatText(expected, sizeof expected, "%s%s", base, path + baseLength) &&
         EqualsNoCase(expected, final);
}

// Whether the item at path is itself, neither a link nor reached through one.
bool IsItself(const JournalPlace& place, const char* path) {
  Handle item(OpenToLookAt(path));
  return item.valid() && IsAt(place, item.get(), path) &&
         !(GetFileAttributesA(path) & FILE_ATTRIBUTE_REPARSE_POINT);
}

enum class Found { Nothing, Folder, File, Unknown };

Found WhatIsAt(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return IsMissing(GetLastError()) ? Found::Nothing : Found::Unknown;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Found::Folder : Found::File;
}

// Removes the folder of the place when it is empty and itself; true when it is gone.
bool RemoveEmptyFolder(const JournalPlace& place, const char* path) {
  if (WhatIsAt(path) == Found::Nothing) return true;
  return IsItself(place, path) && RemoveDirectoryA(path);
}

// Whether the maker's folder holds the journal's folder and nothing else.
bool HoldsOnlyTheJournalFolder(const JournalPlace& place) {
  char pattern[MAX_PATH];
  if (!FormatText(pattern, sizeof pattern, "%s\\*", place.maker)) return false;
  bool journalFolder = false;
  FindHandle found(pattern);
  for (bool more = found.found(); more; more = found.Next()) {
    const char* name = found.data.cFileName;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
    if (!EqualsNoCase(name, JournalFolderName)) return false;
    journalFolder = true;
  }
  return journalFolder;
}

// Whether the volume keeps the permissions it is given: the folder, ours, is given the
// administrators-only ones again and read back. When they cannot be given, the volume is
// taken to keep them, so that nothing is trusted on the strength of it.
bool VolumeKeepsPermissions(const JournalPlace& place, const char* folder) {
  Handle item;
  return !OpenItself(folder, READ_CONTROL | WRITE_DAC | WRITE_OWNER, true, item) ||
         !GiveAdministratorsOnly(place, item.get()) ||
         ReadsAsOnlyAdministrators(place, item.get(), ChangeRights);
}

// The place's run key.
class RunKey {
 public:
  bool Open(const JournalPlace& place) { return key_.Open(place.root, place.runKey); }
  // Made administrators only, or opened.
  bool Create(const JournalPlace& place) {
    PlaceDescriptor permissions(place.user, RunKeyPermissions, UserKeyGrant);
    return permissions.ok() && key_.Create(place.root, place.runKey, permissions.attributes());
  }
  bool GetId(JournalId& id) {
    DWORD type = REG_NONE, size = sizeof id.bytes;
    return RegQueryValueExA(key_.get(), IdValue, nullptr, &type, id.bytes, &size) ==
               ERROR_SUCCESS &&
           type == REG_BINARY && size == sizeof id.bytes;
  }
  // On the disk before it returns: a journal that carries the id must never be there
  // without it, or it would not be carried out.
  bool SetId(const JournalId& id) {
    return RegSetValueExA(key_.get(), IdValue, 0, REG_BINARY, id.bytes, sizeof id.bytes) ==
               ERROR_SUCCESS &&
           key_.Flush();
  }
  bool MakerFolderMade() {
    DWORD type = REG_NONE, value = 0, size = sizeof value;
    return RegQueryValueExA(key_.get(), MakerFolderMadeValue, nullptr, &type,
                            reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
           type == REG_DWORD && value == 1;
  }
  // On the disk before the folder is made: a run killed right after leaves the note to
  // whoever comes next.
  bool NoteMakerFolderMade() { return key_.SetNumber(MakerFolderMadeValue, 1) && key_.Flush(); }
  void Forget(const char* value) { RegDeleteValueA(key_.get(), value); }
  // Deleted once it holds nothing.
  void DeleteWhenEmpty(const JournalPlace& place) {
    DWORD keys = 1, values = 1;
    if (RegQueryInfoKeyW(key_.get(), nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
        keys != 0 || values != 0)
      return;
    key_.Close();
    RegDeleteKeyA(place.root, place.runKey);
  }

 private:
  RegKey key_;
};

PlaceFault MakeMakerFolder(const JournalPlace& place, RunKey& key) {
  switch (WhatIsAt(place.maker)) {
    case Found::Folder: return PlaceFault::None;
    case Found::File: return PlaceFault::NotAFolder;
    case Found::Unknown: return PlaceFault::Failed;
    case Found::Nothing: break;
  }
  PlaceDescriptor permissions(place.user, MakerFolderPermissions, UserFolderGrant);
  if (!permissions.ok() || !key.NoteMakerFolderMade()) return PlaceFault::Failed;
  if (CreateDirectoryA(place.maker, permissions.attributes())) return PlaceFault::None;
  if (GetLastError() != ERROR_ALREADY_EXISTS) return PlaceFault::Failed;
  // Made by someone else meanwhile.
  key.Forget(MakerFolderMadeValue);
  return WhatIsAt(place.maker) == Found::Folder ? PlaceFault::None : PlaceFault::NotAFolder;
}

// The journal's own folder, made administrators-only, or given those permissions when it is
// there already: someone may have made it before, with the weaker permissions that the
// folder above passes on.
PlaceFault MakeJournalFolder(const JournalPlace& place) {
  PlaceDescriptor permissions(place.user, AdministratorsOnly, UserFolderGrant);
  if (!permissions.ok()) return PlaceFault::Failed;
  if (CreateDirectoryA(place.folder, permissions.attributes())) return PlaceFault::None;
  if (GetLastError() != ERROR_ALREADY_EXISTS) return PlaceFault::Failed;
  if (WhatIsAt(place.folder) != Found::Folder) return PlaceFault::NotAFolder;
  // Permissions given through a link would be given to the place it leads to.
  if (!IsItself(place, place.folder)) return PlaceFault::Link;
  Handle existing;
  return OpenItself(place.folder, READ_CONTROL | WRITE_DAC | WRITE_OWNER, true, existing) &&
                 GiveAdministratorsOnly(place, existing.get())
             ? PlaceFault::None
             : PlaceFault::Failed;
}

PlaceFault MakeFolders(const JournalPlace& place, RunKey& key, const char*& where) {
  where = place.maker;
  PlaceFault fault = MakeMakerFolder(place, key);
  if (fault != PlaceFault::None) return fault;
  // Nothing is made in a folder that leads elsewhere.
  if (!IsItself(place, place.maker)) return PlaceFault::Link;
  where = place.folder;
  fault = MakeJournalFolder(place);
  if (fault != PlaceFault::None) return fault;
  // Another product's folder is looked at, never changed.
  LocalMemory descriptor, user;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  if (PlaceUserSid(place, user) &&
      GetNamedSecurityInfoA(place.maker, SE_FILE_OBJECT,
                            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                            nullptr, &dacl, nullptr, descriptor.out()) == ERROR_SUCCESS &&
      OnlyTrusteesHave(descriptor.get(), RemoveRights, static_cast<PSID>(user.get())))
    return PlaceFault::None;
  where = place.maker;
  return VolumeKeepsPermissions(place, place.folder) ? PlaceFault::OthersCanChange
                                                     : PlaceFault::None;
}

bool NewId(JournalId& id) { return RtlGenRandom(id.bytes, sizeof id.bytes) != FALSE; }

}  // namespace

bool OnlyAdministratorsCanChange(PSECURITY_DESCRIPTOR descriptor) {
  return OnlyTrusteesHave(descriptor, ChangeRights, nullptr);
}

bool OnlyAdministratorsCanRemoveFrom(PSECURITY_DESCRIPTOR descriptor) {
  return OnlyTrusteesHave(descriptor, RemoveRights, nullptr);
}

bool JournalPlaceIn(const char* base, HKEY root, const char* runKey, JournalPlace& place) {
  place.root = root;
  place.runKey = runKey;
  return CopyText(place.base, base) &&
         FormatText(place.maker, sizeof place.maker, "%s\\%s", base, ProductPublisher) &&
         FormatText(place.folder, sizeof place.folder, "%s\\%s", place.maker,
                    JournalFolderName) &&
         FormatText(place.path, sizeof place.path, "%s\\%s", place.folder, JournalFileName);
}

bool ScopeJournalPlace(InstallScope scope, JournalPlace& place) {
  const ScopePlaces& places = ScopePlacesOf(scope);
  char base[MAX_PATH];
  return SUCCEEDED(SHGetFolderPathA(nullptr, places.journalBase, nullptr, SHGFP_TYPE_CURRENT,
                                    base)) &&
         JournalPlaceIn(base, places.root, MachineRunKey, place) &&
         (scope == InstallScope::AllUsers || CurrentUserSid(place.user));
}

bool MachineJournalPlace(JournalPlace& place) {
  return ScopeJournalPlace(InstallScope::AllUsers, place);
}

PlaceFault MakeJournalPlace(JournalPlace& place, const char*& where) {
  // A journal there is one no start could carry out: its id must stay where it is.
  where = place.path;
  switch (WhatIsAt(place.path)) {
    case Found::Nothing: break;
    case Found::Unknown: return PlaceFault::Failed;
    case Found::Folder:
    case Found::File: SetLastError(ERROR_FILE_EXISTS); return PlaceFault::Failed;
  }
  RunKey key;
  if (!key.Create(place)) return PlaceFault::Failed;
  PlaceFault fault = MakeFolders(place, key, where);
  if (fault == PlaceFault::None && (!NewId(place.id) || !key.SetId(place.id)))
    fault = PlaceFault::Failed;
  if (fault == PlaceFault::None) return fault;
  // The reason told is the fault's, not the clean-up's.
  DWORD error = GetLastError();
  ReleaseJournalPlace(place);
  SetLastError(error);
  return fault;
}

bool CreateJournalFile(const char* path, Handle& journal, const char* user) {
  PlaceDescriptor descriptor(user, AdministratorsOnly, UserFolderGrant);
  if (!descriptor.ok()) return false;
  journal.Reset(CreateFileA(path, GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                            descriptor.attributes(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  return journal.valid();
}

bool OpenJournalFile(const JournalPlace& place, Handle& journal) {
  if (OpenItself(place.path, GENERIC_READ | GENERIC_WRITE | DELETE, false, journal) &&
      IsAt(place, journal.get(), place.path))
    return true;
  journal.Reset(nullptr);
  return false;
}

bool IsOwnFolder(const JournalPlace& place) { return IsItself(place, place.folder); }

bool IsTrustworthy(HANDLE journal, const JournalPlace& place) {
  return ReadsAsOnlyAdministrators(place, journal, ChangeRights) ||
         !VolumeKeepsPermissions(place, place.folder);
}

bool IsLastRuns(const JournalPlace& place, const JournalId& id) {
  RunKey key;
  JournalId last;
  return key.Open(place) && key.GetId(last) && last == id;
}

void ReleaseJournalPlace(const JournalPlace& place) {
  // The product's own folder: whoever finds it empty removes it.
  RemoveEmptyFolder(place, place.folder);
  RunKey key;
  if (!key.Open(place)) return;
  key.Forget(IdValue);
  // Kept while it holds only the journal's folder (a journal kept aside): once that goes,
  // the maker's folder can go too. Anything else in it makes it not only ours.
  if (key.MakerFolderMade() &&
      (RemoveEmptyFolder(place, place.maker) || !IsItself(place, place.maker) ||
       !HoldsOnlyTheJournalFolder(place)))
    key.Forget(MakerFolderMadeValue);
  key.DeleteWhenEmpty(place);
}

void RemoveJournal(const JournalPlace& place) {
  DeleteFileA(place.path);
  ReleaseJournalPlace(place);
}
