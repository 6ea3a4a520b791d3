// One small owner type per kind of Win32 resource: whatever is acquired is released by the
// destructor, on every path. None of them can be copied.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <utility>

// A registry key. Keys the program writes are opened or created with full access; keys it
// only looks at are opened for reading, which works without administrator rights. After an
// opening, creation or write that failed, GetLastError tells the registry's reason.
class RegKey {
 public:
  RegKey() = default;
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  ~RegKey() { Close(); }

  // Opens an existing key with full access, or the access given. On false the owner holds
  // no key.
  bool Open(HKEY parent, const char* subKey, REGSAM access = KEY_ALL_ACCESS);
  // Opens an existing key for reading. On false the owner holds no key, and *absent (when
  // given) tells whether the key does not exist rather than could not be opened.
  bool OpenForReading(HKEY parent, const char* subKey, bool* absent = nullptr);
  // Creates the key, or opens it when it exists (security: the permissions of a key made
  // now). On false the owner holds no key.
  bool Create(HKEY parent, const char* subKey, SECURITY_ATTRIBUTES* security = nullptr);
  // Stores a REG_SZ value with its terminating zero; a null name is the default value.
  bool SetText(const char* name, const char* value);
  // Stores a REG_DWORD value.
  bool SetNumber(const char* name, DWORD value);
  // Reads the value (a null name: the default value) into out[size]. True when it fits with
  // a terminator (one is added when the stored value lacks it); on false out is empty.
  bool GetText(const char* name, char* out, DWORD size);
  bool GetDefaultText(char* out, DWORD size) { return GetText(nullptr, out, size); }
  // Writes what the key's hive holds to the disk before it returns: the system writes the
  // registry lazily, and a change that a later step relies on must survive a power cut.
  bool Flush();
  HKEY get() const { return key_; }
  void Close();

 private:
  HKEY key_ = nullptr;
};

// A kernel object handle (file, process, thread), closed once. Both null and
// INVALID_HANDLE_VALUE mean none: the system's calls answer a failure with either.
class Handle {
 public:
  explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Reset(nullptr); }
  void Reset(HANDLE handle) {
    if (valid()) CloseHandle(handle_);
    handle_ = handle;
  }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Gives the handle up to a new owner; this one then holds none.
  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }

 private:
  HANDLE handle_;
};

// The access token of this process, opened to be queried, into token. False when it cannot
// be opened; token then holds nothing.
bool OpenOwnToken(Handle& token);

// A security descriptor made from its text form (SDDL), freed once: the permissions of a
// folder that must not take its parent's.
class SecurityDescriptor {
 public:
  explicit SecurityDescriptor(const char* sddl);
  SecurityDescriptor(const SecurityDescriptor&) = delete;
  SecurityDescriptor& operator=(const SecurityDescriptor&) = delete;
  ~SecurityDescriptor();
  // False when the text could not be turned into a descriptor.
  bool ok() const { return descriptor_ != nullptr; }
  PSECURITY_DESCRIPTOR get() const { return descriptor_; }
  // For CreateDirectoryA and the like; not inherited by child processes.
  SECURITY_ATTRIBUTES* attributes() { return &attributes_; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_ = {};
};

// The attributes of a process to be created (STARTUPINFOEXA's list) that let it inherit
// the one handle given and none other of the creator's, deleted once.
class InheritOnly {
 public:
  explicit InheritOnly(HANDLE handle);
  InheritOnly(const InheritOnly&) = delete;
  InheritOnly& operator=(const InheritOnly&) = delete;
  ~InheritOnly();
  // Null when the list could not be made.
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  HANDLE handle_;  // the list points to it until it is deleted
  void* memory_ = nullptr;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// A directory listing of FindFirstFileA, ended once.
class FindHandle {
 public:
  // Starts the listing of pattern (C:\Folder\*); the first match is in data.
  explicit FindHandle(const char* pattern) : find_(FindFirstFileA(pattern, &data)) {}
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  ~FindHandle() {
    if (found()) FindClose(find_);
  }
  // Whether the listing started; then data holds a match.
  bool found() const { return find_ != INVALID_HANDLE_VALUE; }
  // Moves data to the next match; false at the end.
  bool Next() { return found() && FindNextFileA(find_, &data); }

  WIN32_FIND_DATAA data;

 private:
  HANDLE find_;
};

// Memory the system allocated for the caller with LocalAlloc (a security descriptor),
// freed once.
class LocalMemory {
 public:
  LocalMemory() = default;
  LocalMemory(const LocalMemory&) = delete;
  LocalMemory& operator=(const LocalMemory&) = delete;
  ~LocalMemory() {
    if (memory_ != nullptr) LocalFree(memory_);
  }
  void* get() const { return memory_; }
  // Where a call that allocates puts its pointer; the owner must hold nothing yet.
  void** out() { return &memory_; }

 private:
  void* memory_ = nullptr;
};

// A wide text the shell hands out from COM's task allocator (a known folder's path), freed
// there.
class TaskText {
 public:
  TaskText() = default;
  TaskText(const TaskText&) = delete;
  TaskText& operator=(const TaskText&) = delete;
  ~TaskText() { CoTaskMemFree(text_); }
  const wchar_t* get() const { return text_; }
  // Where a call that allocates puts its pointer; the owner must hold nothing yet.
  wchar_t** out() { return &text_; }

 private:
  wchar_t* text_ = nullptr;
};

// COM on this thread, for as long as the owner lives. In the single-threaded apartment, as
// a thread with windows needs; a thread that shows none can do without the window that
// apartment makes for itself (multithreaded), which is slow to make under Wine.
class ComInit {
 public:
  explicit ComInit(bool windowless = false)
      : ok_(SUCCEEDED(windowless ? CoInitializeEx(nullptr, COINIT_MULTITHREADED)
                                 : CoInitialize(nullptr))) {}
  ComInit(const ComInit&) = delete;
  ComInit& operator=(const ComInit&) = delete;
  ~ComInit() {
    if (ok_) CoUninitialize();
  }
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

// A COM interface pointer, released once.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (ptr_ != nullptr) ptr_->Release();
  }
  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  void** out() { return reinterpret_cast<void**>(&ptr_); }

 private:
  T* ptr_ = nullptr;
};

// The device context of a window's client area, released once.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// A GDI object (font, bitmap), deleted once.
template <class H>
class GdiObject {
 public:
  explicit GdiObject(H object = nullptr) : object_(object) {}
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  ~GdiObject() {
    if (object_ != nullptr) DeleteObject(object_);
  }
  H get() const { return object_; }
  H release() { return std::exchange(object_, nullptr); }

 private:
  H object_;
};
