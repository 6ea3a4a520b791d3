// make_standins <texts dir> <output dir> [<game image> <uninstaller image>]
// Writes a stand-in for every catalogue file with a payload, of the catalogue's exact size,
// deterministically. The product's real files are not ours; stand-ins of the right names
// and sizes, whose content compresses roughly like the real kinds (pictures and help files
// barely, texts well, sounds partly), keep the payload's sizes and timings meaningful.
// The two programs start with a real image built for the target (padding after the image
// is ignored by the loader); the two texts are committed readable files.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/catalogue_rows.h"
#include "tools/file_io.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Deterministic across runs and machines: seeded from the file name.
class Random {
 public:
  explicit Random(const char* seedText) {
    for (const char* p = seedText; *p; ++p) state_ = (state_ ^ uint8_t(*p)) * 0x100000001B3ull;
  }
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return uint32_t(state_ >> 32);
  }

 private:
  uint64_t state_ = 0xCBF29CE484222325ull;
};

const char* const kWords[] = {"card",  "deck",   "trick", "suit", "ace",   "king", "queen",
                              "jack",  "score",  "round", "deal", "table", "game", "hand",
                              "trump", "player", "bid",   "pass", "win",   "lose"};

void AppendWords(Bytes& out, size_t count, Random& random) {
  while (count > 0) {
    const char* word = kWords[random.Next() % (sizeof kWords / sizeof kWords[0])];
    for (const char* p = word; *p && count > 0; ++p, --count) out.push_back(uint8_t(*p));
    if (count > 0) {
      out.push_back(random.Next() % 9 == 0 ? '\n' : ' ');
      --count;
    }
  }
}

// randomPercent of the bytes, in chunks, are noise; the rest is compressible text.
void AppendMixed(Bytes& out, size_t count, unsigned randomPercent, Random& random) {
  while (count > 0) {
    size_t chunk = count < 512 ? count : 512;
    if (random.Next() % 100 < randomPercent) {
      for (size_t i = 0; i < chunk; ++i) out.push_back(uint8_t(random.Next()));
    } else {
      AppendWords(out, chunk, random);
    }
    count -= chunk;
  }
}

void AppendText(Bytes& out, const char* text) { out.insert(out.end(), text, text + strlen(text)); }

void AppendLe(Bytes& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// 8-bit mono PCM at 22050 Hz: a decaying tone with a little noise.
void AppendWave(Bytes& out, size_t size, Random& random) {
  uint32_t dataSize = uint32_t(size - 44);
  AppendText(out, "RIFF");
  AppendLe(out, uint32_t(size - 8), 4);
  AppendText(out, "WAVEfmt ");
  AppendLe(out, 16, 4);
  AppendLe(out, 1, 2);  // PCM
  AppendLe(out, 1, 2);  // mono
  AppendLe(out, 22050, 4);
  AppendLe(out, 22050, 4);
  AppendLe(out, 1, 2);
  AppendLe(out, 8, 2);
  AppendText(out, "data");
  AppendLe(out, dataSize, 4);
  double pitch = 200 + random.Next() % 600;
  for (uint32_t i = 0; i < dataSize; ++i) {
    double envelope = 1.0 - double(i) / dataSize;
    double sample = 100 * envelope * std::sin(2 * M_PI * pitch * i / 22050);
    out.push_back(uint8_t(128 + int(sample) + int(random.Next() % 5) - 2));
  }
}

bool EndsWith(const std::string& text, const char* suffix) {
  size_t n = strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// Content of a file that is not one of the four given ones.
Bytes MakeContent(const CatalogueRow& row) {
  const std::string name = row.name;
  const size_t size = size_t(row.size);
  Random random(row.name);
  Bytes out;
  if (EndsWith(name, ".wav")) {
    AppendWave(out, size, random);
  } else if (EndsWith(name, ".png")) {
    AppendText(out, "\x89PNG\r\n\x1a\n");
    AppendMixed(out, size - out.size(), 100, random);
  } else if (EndsWith(name, ".jpg")) {
    AppendText(out, "\xFF\xD8\xFF\xE0");
    AppendMixed(out, size - out.size(), 100, random);
  } else if (EndsWith(name, ".chm")) {
    AppendText(out, "ITSF");
    AppendMixed(out, size - out.size(), 97, random);
  } else {  // language files, themes: text
    AppendWords(out, size, random);
  }
  return out;
}

int Fail(const std::string& why) {
  fprintf(stderr, "make_standins: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    fprintf(stderr, "usage: make_standins <texts dir> <output dir> [<game> <uninstaller>]\n");
    return 2;
  }
  const std::string textsDir = argv[1];
  const std::string outDir = argv[2];
  for (const CatalogueRow& row : CatalogueRows) {
    if (!(row.flags & FlagsWithPayload)) continue;
    const std::string name = row.name;
    Bytes content;
    if (EndsWith(name, ".txt")) {
      if (!ReadWholeFile(textsDir + "/" + name, content)) return Fail("cannot read " + name);
    } else if (EndsWith(name, ".exe")) {
      bool isGame = (row.flags & FlagInstall) != 0;
      if (argc == 5 && !ReadWholeFile(argv[isGame ? 3 : 4], content))
        return Fail("cannot read the image for " + name);
      if (content.size() > size_t(row.size)) return Fail(name + ": the image is too large");
      Random random(row.name);
      AppendMixed(content, size_t(row.size) - content.size(), 45, random);
    } else {
      content = MakeContent(row);
    }
    if (content.size() != size_t(row.size))
      return Fail(name + " would hold " + std::to_string(content.size()) +
                  " bytes, the catalogue says " + std::to_string(row.size));
    std::string path = outDir + "/" + PortablePath(row.name);
    if (!MakeDirectories(path.substr(0, path.rfind('/'))) || !WriteWholeFile(path, content))
      return Fail("cannot write " + path);
  }
  return 0;
}
