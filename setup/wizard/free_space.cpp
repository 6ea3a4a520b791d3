#include "setup/wizard/free_space.h"

#include <windows.h>

#include "setup/state.h"
#include "setup/wizard/space_decision.h"

namespace {

// A library loaded for one look-up, released on every path.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const char* name) : module_(LoadLibraryA(name)) {}
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  ~LoadedLibrary() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  // The entry's address, or null; null also when the library could not be loaded.
  FARPROC Find(const char* entry) const {
    return module_ != nullptr ? GetProcAddress(module_, entry) : nullptr;
  }

 private:
  HMODULE module_;
};

using DiskFreeSpaceEx = BOOL(WINAPI*)(const char*, ULARGE_INTEGER*, ULARGE_INTEGER*,
                                      ULARGE_INTEGER*);

// The two queries of the system for the volume with the given root.
class SystemVolume : public VolumeQueries {
 public:
  explicit SystemVolume(const char* root) : root_(root) {}

  // Looked up at run time: the first release of Windows 95 has no extended query, and a
  // program importing it would not start there.
  bool AvailableBytes(uint64_t& bytes) override {
    LoadedLibrary kernel("KERNEL32.DLL");
    // Through the generic function type, which converts to any other without a warning.
    auto query = reinterpret_cast<DiskFreeSpaceEx>(
        reinterpret_cast<void (*)()>(kernel.Find("GetDiskFreeSpaceExA")));
    ULARGE_INTEGER available, total;
    if (query == nullptr || !query(root_, &available, &total, nullptr)) return false;
    bytes = available.QuadPart;
    return true;
  }

  bool FreeClusters(ClusterCounts& counts) override {
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, totalClusters;
    if (!GetDiskFreeSpaceA(root_, &sectorsPerCluster, &bytesPerSector, &freeClusters,
                           &totalClusters))
      return false;
    counts = {sectorsPerCluster, bytesPerSector, freeClusters};
    return true;
  }

 private:
  const char* root_;
};

}  // namespace

bool HasEnoughFreeSpace(const char* path, uint32_t needed) {
  char root[sizeof SetupState::destinationDir];
  VolumeRoot(root, sizeof root, path);
  OSVERSIONINFOA info = {};
  info.dwOSVersionInfoSize = sizeof info;
  PlatformVersion version = {};
  bool versionKnown = GetVersionExA(&info) != FALSE;
  if (versionKnown) version = {info.dwPlatformId, info.dwBuildNumber};
  SystemVolume volume(root);
  return DecideEnoughSpace(versionKnown ? &version : nullptr, needed, volume);
}
