#include "tools/file_io.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {
struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;
}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out) {
  File file(fopen(path.c_str(), "rb"));
  if (!file) return false;
  out.clear();
  unsigned char buffer[65536];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, file.get())) > 0)
    out.insert(out.end(), buffer, buffer + count);
  return !ferror(file.get());
}

bool WriteWholeFile(const std::string& path, const std::vector<unsigned char>& data) {
  File file(fopen(path.c_str(), "wb"));
  if (!file) return false;
  bool written = fwrite(data.data(), 1, data.size(), file.get()) == data.size();
  return fclose(file.release()) == 0 && written;
}

bool WriteWholeText(const std::string& path, const std::string& text) {
  return WriteWholeFile(path, std::vector<unsigned char>(text.begin(), text.end()));
}

bool MakeDirectories(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  return std::filesystem::is_directory(path, error);
}

std::string PortablePath(const char* catalogueName) {
  std::string path = catalogueName;
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}
