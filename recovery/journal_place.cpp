#include "recovery/journal_place.h"

#include <aclapi.h>
#include <shlobj.h>

#include "common/owners.h"
#include "common/product.h"
#include "common/text.h"
#include "recovery/journal_format.h"

namespace {

constexpr const char* JournalFolderName = "Tavlo Setup";
constexpr const char* JournalFileName = "Journal.dat";

// Owned by the administrators; the system and the administrators may do everything, nobody
// else anything; nothing is inherited from the folders above (P).
constexpr const char* AdministratorsOnly = "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

// What changes a file, or what a folder holds: writing, adding, deleting, and taking over
// its permissions or its ownership.
constexpr DWORD ChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | DELETE |
                               WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL |
                               MAXIMUM_ALLOWED;

bool IsAdministratorsOrSystem(PSID sid) {
  return sid != nullptr && (IsWellKnownSid(sid, WinLocalSystemSid) ||
                            IsWellKnownSid(sid, WinBuiltinAdministratorsSid));
}

bool IsDenial(BYTE type) {
  return type == ACCESS_DENIED_ACE_TYPE || type == ACCESS_DENIED_OBJECT_ACE_TYPE ||
         type == ACCESS_DENIED_CALLBACK_ACE_TYPE ||
         type == ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE;
}

// Gives the open file or folder the administrators-only owner and permissions.
bool GiveAdministratorsOnly(HANDLE item) {
  SecurityDescriptor descriptor(AdministratorsOnly);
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

bool ReadsAsAdministratorsOnly(HANDLE item) {
  LocalMemory descriptor;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  return GetSecurityInfo(item, SE_FILE_OBJECT,
                         OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                         nullptr, &dacl, nullptr, descriptor.out()) == ERROR_SUCCESS &&
         OnlyAdministratorsCanChange(descriptor.get());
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

bool JournalFolder(char (&folder)[MAX_PATH]) {
  char common[MAX_PATH];
  return SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT,
                                    common)) &&
         FormatText(folder, sizeof folder, "%s\\%s\\%s", common, ProductPublisher,
                    JournalFolderName);
}

// The journal's own folder, made administrators-only, or given those permissions when it is
// there already: someone may have made it before, with the weaker permissions that the common
// application data folder passes on.
bool MakeAdministratorsOnlyFolder(const char* folder) {
  SecurityDescriptor descriptor(AdministratorsOnly);
  if (!descriptor.ok()) return false;
  if (CreateDirectoryA(folder, descriptor.attributes())) return true;
  Handle existing;
  return GetLastError() == ERROR_ALREADY_EXISTS &&
         OpenItself(folder, READ_CONTROL | WRITE_DAC | WRITE_OWNER, true, existing) &&
         GiveAdministratorsOnly(existing.get());
}

// Whether the volume keeps the permissions it is given: the folder, ours, is given the
// administrators-only ones again and read back. When they cannot be given, the volume is
// taken to keep them, so that nothing is trusted on the strength of it.
bool VolumeKeepsPermissions(const char* folder) {
  Handle item;
  return !OpenItself(folder, READ_CONTROL | WRITE_DAC | WRITE_OWNER, true, item) ||
         !GiveAdministratorsOnly(item.get()) || ReadsAsAdministratorsOnly(item.get());
}

}  // namespace

bool OnlyAdministratorsCanChange(PSECURITY_DESCRIPTOR descriptor) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  BOOL present = FALSE, defaulted = FALSE;
  // The owner can always give itself any right.
  if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) ||
      !IsAdministratorsOrSystem(owner))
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
    if ((allowed->Mask & ChangeRights) != 0 &&
        !IsAdministratorsOrSystem(const_cast<DWORD*>(&allowed->SidStart)))
      return false;
  }
  return true;
}

bool JournalPath(char (&path)[MAX_PATH]) {
  char folder[MAX_PATH];
  return JournalFolder(folder) && FormatText(path, sizeof path, "%s\\%s", folder, JournalFileName);
}

bool MakeJournalPlace(JournalPlace& place) {
  place.flags = 0;
  char folder[MAX_PATH], maker[MAX_PATH];
  if (!JournalFolder(folder)) return false;
  CopyText(place.path, folder);
  if (!FormatText(place.path, sizeof place.path, "%s\\%s", folder, JournalFileName)) return false;
  CopyText(maker, folder);
  CutAtLastBackslash(maker);
  if (CreateDirectoryA(maker, nullptr))
    place.flags |= JournalRemovesMakerFolder;
  else if (GetLastError() != ERROR_ALREADY_EXISTS)
    return false;
  if (MakeAdministratorsOnlyFolder(folder)) return true;
  // The reason told is the folder's, not the clean-up's.
  DWORD error = GetLastError();
  if (place.flags & JournalRemovesMakerFolder) RemoveDirectoryA(maker);
  SetLastError(error);
  return false;
}

bool CreateJournalFile(const char* path, Handle& journal) {
  SecurityDescriptor descriptor(AdministratorsOnly);
  if (!descriptor.ok()) return false;
  journal.Reset(CreateFileA(path, GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                            descriptor.attributes(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  return journal.valid();
}

bool OpenJournalFile(const char* path, Handle& journal) {
  return OpenItself(path, GENERIC_READ | GENERIC_WRITE | DELETE, false, journal);
}

bool IsTrustworthy(HANDLE journal, const char* path) {
  if (ReadsAsAdministratorsOnly(journal)) return true;
  char folder[MAX_PATH];
  return CopyText(folder, path) && CutAtLastBackslash(folder) && !VolumeKeepsPermissions(folder);
}

void RemoveJournal(const char* path, uint8_t flags) {
  DeleteFileA(path);
  RemoveJournalFolders(path, flags);
}

void RemoveJournalFolders(const char* path, uint8_t flags) {
  char folder[MAX_PATH];
  if (!CopyText(folder, path) || !CutAtLastBackslash(folder)) return;
  RemoveDirectoryA(folder);
  if ((flags & JournalRemovesMakerFolder) && CutAtLastBackslash(folder)) RemoveDirectoryA(folder);
}
