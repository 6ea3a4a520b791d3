#include "tests/support/links.h"

#include <windows.h>

#include "tests/support/driver.h"
#include "tests/support/host_path.h"
#include "tests/support/program_run.h"

namespace {

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('\\')); }

}  // namespace

bool MakeLink(const std::string& link, const std::string& unixTarget) {
  const std::string name = link.substr(link.rfind('\\') + 1);
  // Unix tools run as this test program does, whoever the flows' programs run as.
  ProgramRun ln("Z:\\bin\\ln", "-s \"" + unixTarget + "\" \"" + name + "\"", FolderOf(link),
                nullptr, RunAs::Administrator);
  // Wine does not follow a Unix process to its end: wait for the link itself.
  driver::WaitUntil([&] { return Exists(link); }, 30000);
  return (GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && Exists(link);
}

void RemoveLink(const std::string& link) {
  // The shell leaves a marker last.
  const std::string done = FolderOf(link) + "\\link.removed";
  const std::string linuxLink = LinuxPath(link), marker = LinuxPath(done);
  if (linuxLink.empty() || marker.empty() || !Exists(FolderOf(link))) return;
  DeleteFileA(done.c_str());
  ProgramRun shell("Z:\\bin\\sh", "-c \"rm -f '" + linuxLink + "'; touch '" + marker + "'\"", "",
                   nullptr, RunAs::Administrator);
  driver::WaitUntil([&] { return Exists(done); }, 30000);
  DeleteFileA(done.c_str());
}
