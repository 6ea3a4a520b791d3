// The folder pickers, answered from a second thread the way a user answers them, and the
// destination display drawn into a bitmap.
#include "setup/wizard/pickers.h"

#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/text.h"
#include "resources/ids.h"
#include "setup/services.h"
#include "setup/state.h"
#include "tests/support/driver.h"
#include "tests/support/files.h"
#include "tests/support/system.h"
#include "tests/support/wizard_driver.h"

namespace {

constexpr const char* DestinationTitle =
    "Select the destination. A new directory Tavlo will be created here if none exists.";
constexpr const char* GroupTitle = "Select the Program Group where to add the Tavlo icons.";
const std::string kRoot = "C:\\PickerTest";
constexpr const char* kGroupFolder = "Picker Test";

bool ShowsText(HWND dialog, const std::string& text) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (driver::Text(child) == text) return true;
  return false;
}

// What the user does in the picker: select a folder by its path (none: keep the one it
// opened on) or click the tree's top item, the picker's root; then press OK or Cancel.
struct Answer {
  std::string folder;
  int button;
  bool topItem = false;
};

struct Seen {
  bool picker = false;
  bool title = false;
};

// Runs browse on this thread while a second thread answers its picker. A dialog without a
// folder tree is closed, so that a failing case does not hang in its modal loop.
Seen Browse(void (*browse)(HWND), HWND control, const char* title, const Answer& answer) {
  Seen seen;
  std::thread user([&] {
    HWND picker = driver::WaitForDialog(nullptr, wizard::PickerTree);
    if (picker == nullptr) {
      driver::Close(driver::WaitForWindow(driver::DialogClass, nullptr, 0, 1000));
      return;
    }
    seen.picker = true;
    seen.title = ShowsText(picker, title);
    if (!answer.folder.empty())
      SendMessageA(picker, BFFM_SETSELECTIONA, TRUE,
                   reinterpret_cast<LPARAM>(answer.folder.c_str()));
    if (answer.topItem) {
      HWND tree = FindWindowExA(picker, nullptr, WC_TREEVIEWA, nullptr);
      SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET,
                   SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    }
    driver::Press(picker, answer.button);
  });
  browse(control);
  user.join();
  return seen;
}

// A window standing in for the destination and group pages, with the display and the
// group's edit field, and folders to choose from on drive C: and under Programs.
class FolderPickers : public testing::Test {
 protected:
  void SetUp() override {
    StartFreshState();
    page_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                            nullptr, nullptr);
    display_ = Child("STATIC", IDC_DESTINATION_DISPLAY);
    edit_ = Child("EDIT", IDC_GROUP_EDIT);
    ASSERT_TRUE(GetSpecialFolderPath(nullptr, RunPlaces().programs, programs_));
    groupRoot_ = std::string(programs_) + "\\" + kGroupFolder;
    DeleteTree(kRoot);
    DeleteTree(groupRoot_);
    MakeDirectories(kRoot + "\\Games");
    MakeDirectories(groupRoot_ + "\\Cards");
  }
  void TearDown() override {
    DestroyWindow(page_);
    DeleteTree(kRoot);
    DeleteTree(groupRoot_);
  }

  HWND Child(const char* className, int id) {
    return CreateWindowExA(0, className, "", WS_CHILD, 0, 0, 300, 20, page_,
                           reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
  }

  // A run whose destination and group the pages show.
  void Start(const char* destination, const char* group) {
    CopyText(setupState.destinationDir, destination);
    CopyText(setupState.programGroup, group);
    SetWindowTextA(display_, destination);
    SetWindowTextA(edit_, group);
  }

  HWND page_ = nullptr;
  HWND display_ = nullptr;
  HWND edit_ = nullptr;
  char programs_[MAX_PATH] = "";
  std::string groupRoot_;
};

}  // namespace

TEST_F(FolderPickers, TheDestinationIsTheProductDirectoryInTheChosenFolder) {
  const struct {
    const char* name;
    Answer answer;
    std::string destination;
  } cases[] = {
      {"a folder", {kRoot + "\\Games", IDOK}, kRoot + "\\Games\\Tavlo"},
      // The root's path ends in its backslash: one backslash before Tavlo all the same.
      {"a drive's root", {"C:\\", IDOK}, "C:\\Tavlo"},
      // The picker opens on the folder that holds the current destination.
      {"the folder it opened on", {"", IDOK}, kRoot + "\\Games\\Tavlo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start((kRoot + "\\Games\\Earlier").c_str(), "Tavlo");
    Seen seen = Browse(BrowseDestination, display_, DestinationTitle, c.answer);
    ASSERT_TRUE(seen.picker);
    EXPECT_TRUE(seen.title);
    EXPECT_EQ(std::string(setupState.destinationDir), c.destination);
    EXPECT_EQ(driver::Text(display_), c.destination);
    EXPECT_STREQ(setupState.programGroup, "Tavlo");
  }
}

TEST_F(FolderPickers, TheGroupIsTheChosenFolderRelativeToPrograms) {
  const struct {
    const char* name;
    Answer answer;
    const char* group;
  } cases[] = {
      {"a group", {groupRoot_, IDOK}, kGroupFolder},
      {"a group within a group", {groupRoot_ + "\\Cards", IDOK}, "Picker Test\\Cards"},
      // Clicked, as a user does: Wine's picker answers a selection by the root's own path
      // with the root's first child.
      {"Programs itself", {"", IDOK, true}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start("C:\\Program Files\\Tavlo", "Tavlo");
    Seen seen = Browse(BrowseProgramGroup, edit_, GroupTitle, c.answer);
    ASSERT_TRUE(seen.picker);
    EXPECT_TRUE(seen.title);
    EXPECT_STREQ(setupState.programGroup, c.group);
    EXPECT_EQ(driver::Text(edit_), c.group);
    EXPECT_STREQ(setupState.destinationDir, "C:\\Program Files\\Tavlo");
  }
}

TEST_F(FolderPickers, CancellingEitherPickerChangesNothing) {
  const std::string destination = kRoot + "\\Games\\Tavlo";
  const struct {
    const char* name;
    void (*browse)(HWND);
    HWND control;
    const char* title;
    std::string folder;
  } pickers[] = {
      {"destination", BrowseDestination, display_, DestinationTitle, kRoot},
      {"group", BrowseProgramGroup, edit_, GroupTitle, groupRoot_},
  };
  for (const auto& p : pickers) {
    SCOPED_TRACE(p.name);
    Start(destination.c_str(), "Games\\Cards");
    // A folder chosen and then given up: only OK takes it.
    Seen seen = Browse(p.browse, p.control, p.title, {p.folder, IDCANCEL});
    ASSERT_TRUE(seen.picker);
    EXPECT_EQ(std::string(setupState.destinationDir), destination);
    EXPECT_EQ(driver::Text(display_), destination);
    EXPECT_STREQ(setupState.programGroup, "Games\\Cards");
    EXPECT_EQ(driver::Text(edit_), "Games\\Cards");
  }
}

namespace {

// A bitmap to draw into, 32 bits a pixel, at first all white: a background left unpainted
// shows.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_),
                               nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    std::fill(bits_, bits_ + width * height, 0xFFFFFFFFu);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  RECT rect() const { return {0, 0, width_, height_}; }
  std::vector<uint32_t> Pixels() const { return {bits_, bits_ + width_ * height_}; }
  uint32_t Pixel(int x, int y) const { return bits_[y * width_ + x]; }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  uint32_t* bits_ = nullptr;
};

// The system colour as a pixel of the canvas (blue in the low byte).
uint32_t AsPixel(COLORREF color) {
  return GetBValue(color) | GetGValue(color) << 8 | GetRValue(color) << 16;
}

}  // namespace

// The display is drawn like the platform's own path display: what it shows is compared
// with the platform's shortening of the same path, drawn plainly on the same background.
TEST(DestinationDisplay, ShowsTheDestinationWithAnEllipsisInTheMiddleOfALongPath) {
  const struct {
    const char* destination;
    bool shortened;
  } cases[] = {
      {"C:\\Program Files\\Tavlo", false},
      {"C:\\Program Files\\Games of cards and boards\\Collected by the club\\Tavlo", true},
  };
  constexpr int Width = 220, Height = 24;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destination);
    ResetSetupState();
    CopyText(setupState.destinationDir, c.destination);
    HWND display = CreateWindowExA(0, "STATIC", "another text", WS_POPUP, 0, 0, Width, Height,
                                   nullptr, nullptr, nullptr, nullptr);
    Canvas drawn(Width, Height);
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_STATIC;
    item.CtlID = IDC_DESTINATION_DISPLAY;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = display;
    item.hDC = drawn.dc();
    item.rcItem = drawn.rect();
    DrawDestination(item);
    DestroyWindow(display);

    Canvas expected(Width, Height);
    RECT rect = expected.rect();
    char shown[324];
    CopyText(shown, c.destination);
    // The platform's shortening, drawn here only to be painted over.
    DrawTextA(expected.dc(), shown, -1, &rect,
              DT_PATH_ELLIPSIS | DT_MODIFYSTRING | DT_SINGLELINE | DT_VCENTER);
    std::string text = shown;
    if (c.shortened) {
      EXPECT_EQ(text.rfind("C:\\", 0), 0u) << text;
      EXPECT_NE(text.find("...\\Tavlo"), std::string::npos) << text;
      EXPECT_LT(text.size(), strlen(c.destination));
    } else {
      EXPECT_EQ(text, c.destination);
    }
    rect = expected.rect();
    FillRect(expected.dc(), &rect, GetSysColorBrush(COLOR_BTNFACE));
    DrawTextA(expected.dc(), shown, -1, &rect, DT_SINGLELINE | DT_VCENTER);
    EXPECT_EQ(drawn.Pixel(Width - 1, 0), AsPixel(GetSysColor(COLOR_BTNFACE)));
    EXPECT_TRUE(drawn.Pixels() == expected.Pixels());
  }
}
