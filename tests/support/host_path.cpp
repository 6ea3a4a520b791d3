#include "tests/support/host_path.h"

std::string HostPath(const std::string& linuxPath) {
  std::string path = "Z:" + linuxPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string StandinPath(const char* catalogueName) {
  return HostPath(std::string(STANDINS_DIR) + "/" + catalogueName);
}
