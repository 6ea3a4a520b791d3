#include "setup/wizard/wizard.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstddef>

#include "common/owners.h"
#include "common/product.h"
#include "common/system_dll.h"
#include "common/text.h"
#include "resources/ids.h"
#include "setup/catalogue.h"
#include "setup/state.h"
#include "setup/wizard/group_name.h"
#include "setup/wizard/licence.h"
#include "setup/wizard/pickers.h"
#include "setup/wizard/placeholders.h"
#include "setup/wizard/sheet_layout.h"
#include "setup/wizard/warnings.h"

namespace {

// The wizard flag in its first value, which every version of the common controls knows.
constexpr DWORD kWizardFlag = 0x2000;

// The 32-bit program hands the common controls the page form with the header-title fields
// (48 bytes) and the sheet form with the watermark fields (52 bytes).
static_assert(sizeof(void*) != 4 ||
                  offsetof(PROPSHEETPAGEA, pszHeaderSubTitle) + sizeof(LPCSTR) == 48,
              "page description");
static_assert(sizeof(void*) != 4 || sizeof(PROPSHEETHEADERA) == 52, "sheet description");

bool IsChecked(HWND page, int control) {
  return SendDlgItemMessageA(page, control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(HWND page, int control, bool checked) {
  SendDlgItemMessageA(page, control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Back on every page but the first, Finish on the last, Next elsewhere; on the licence
// page Next only once the licence is accepted.
void PostButtons(HWND page, int id) {
  DWORD mask = (id > IDD_PAGE_WELCOME ? PSWIZB_BACK : 0) |
               (id < IDD_PAGE_READY ? PSWIZB_NEXT : PSWIZB_FINISH);
  if (id == IDD_PAGE_LICENSE && !IsChecked(page, IDC_LICENSE_ACCEPT)) mask &= ~PSWIZB_NEXT;
  PostMessageA(GetParent(page), PSM_SETWIZBUTTONS, 0, mask);
}

// Both options at once, on every click and on leaving, so that they are current whenever
// Finish is pressed.
void ReadReadyOptions(HWND page) {
  setupState.showReadme = setupState.readmeIndex >= 0 && IsChecked(page, IDC_READY_README);
  setupState.startGame = IsChecked(page, IDC_READY_START);
}

void CreateWelcome(HWND page) {
  SendMessageA(GetParent(page), PSM_SETTITLEA, 0, reinterpret_cast<LPARAM>(InstallationTitle));
}

void CreateLicense(HWND page) { LoadLicenseText(GetDlgItem(page, IDC_LICENSE_TEXT)); }

void CreateDestination(HWND page) {
  SetDlgItemTextA(page, IDC_DESTINATION_DISPLAY, setupState.destinationDir);
}

void CreateGroup(HWND page) { SetDlgItemTextA(page, IDC_GROUP_EDIT, setupState.programGroup); }

void CreateDesktop(HWND page) { SetChecked(page, IDC_DESKTOP_CHECK, setupState.desktopShortcut); }

void CreateReady(HWND page) {
  FindReadmeRow();
  if (setupState.readmeIndex < 0) {
    ShowWindow(GetDlgItem(page, IDC_READY_README), SW_HIDE);
    setupState.showReadme = false;
  } else {
    SetChecked(page, IDC_READY_README, setupState.showReadme);
  }
  SetChecked(page, IDC_READY_START, setupState.startGame);
}

// A name the install could not make a folder of, or one outside the Programs folder, is
// told about here, before a file is copied, and the user stays to type another.
bool LeaveGroup(HWND page) {
  // At most 258 characters, one fewer than the buffer would hold.
  char typed[sizeof setupState.programGroup];
  GetDlgItemTextA(page, IDC_GROUP_EDIT, typed, sizeof typed - 1);
  // The install makes and records the folder's own name, the one the uninstaller finds.
  char group[sizeof setupState.programGroup];
  GroupNameFault fault = StoredGroupName(typed, group, sizeof group);
  if (fault != GroupNameFault::None) {
    MessageBoxA(page, GroupNameMessage(fault), InstallationTitle, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  CopyText(setupState.programGroup, group);
  // Back on this page, the user sees the name in use.
  SetDlgItemTextA(page, IDC_GROUP_EDIT, group);
  return true;
}

// A destination too long for the installation's paths, or one outside the user's own places
// for a run for the user alone, is told about here, before a file is copied, and the user
// stays to choose another.
bool LeaveDestination(HWND page) {
  const UsersPlaces places;
  char text[MAX_PATH + 256];
  if (!DestinationHasRoom()) DestinationTooLongText(text, sizeof text);
  else if (!DestinationInScope(places)) DestinationNotUsersText(places, text, sizeof text);
  else return AcceptDestination(page);
  MessageBoxA(page, text, InstallationTitle, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

bool LeaveDesktop(HWND page) {
  setupState.desktopShortcut = IsChecked(page, IDC_DESKTOP_CHECK);
  return true;
}

bool LeaveReady(HWND page) {
  ReadReadyOptions(page);
  return true;
}

struct Page {
  int id;
  int title;       // drawn in the bold title font; 0: none
  int expanded;    // a text with placeholders; 0: none
  void (*create)(HWND page);
  bool (*leave)(HWND page);  // false keeps the user on the page
};

// In sheet order. The licence page is left out when no catalogue row is the licence.
const Page kPages[] = {
    // A newer version, or an old one that is not fully compatible, is installed: leaving only
    // when the user chooses to continue.
    {IDD_PAGE_WELCOME, IDC_WELCOME_TITLE, IDC_WELCOME_TEXT, CreateWelcome, AcceptEarlierVersion},
    {IDD_PAGE_LICENSE, 0, 0, CreateLicense, nullptr},
    {IDD_PAGE_DESTINATION, IDC_DESTINATION_TITLE, IDC_DESTINATION_TEXT, CreateDestination,
     LeaveDestination},
    {IDD_PAGE_GROUP, IDC_GROUP_TITLE, 0, CreateGroup, LeaveGroup},
    {IDD_PAGE_DESKTOP, IDC_DESKTOP_TITLE, IDC_DESKTOP_TEXT, CreateDesktop, LeaveDesktop},
    {IDD_PAGE_READY, IDC_READY_TITLE, IDC_READY_START, CreateReady, LeaveReady},
};

const Page* FindPage(int id) {
  for (const Page& page : kPages)
    if (page.id == id) return &page;
  return nullptr;
}

void CreatePageControls(HWND window, const Page& page) {
  if (page.title != 0)
    SendDlgItemMessageA(window, page.title, WM_SETFONT,
                        reinterpret_cast<WPARAM>(setupState.titleFont), FALSE);
  if (page.expanded != 0) ExpandPlaceholders(GetDlgItem(window, page.expanded));
  page.create(window);
}

// A notification's answer goes back through the page's message result.
INT_PTR Answer(HWND window, LONG_PTR result) {
  SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
  return TRUE;
}

INT_PTR OnNotify(HWND window, const Page& page, const NMHDR& notification) {
  switch (notification.code) {
    case PSN_SETACTIVE:
      FitSheetToPage(window);
      PostButtons(window, page.id);
      return Answer(window, 0);
    case PSN_KILLACTIVE:  // after Next or Back: TRUE keeps the page
      return Answer(window, page.leave != nullptr && !page.leave(window));
    case PSN_QUERYCANCEL:  // TRUE refuses the cancel
      return Answer(window, !Ask(GetParent(window), Question::ExitSetup));
    default:
      return FALSE;
  }
}

INT_PTR OnCommand(HWND window, const Page& page, int control) {
  switch (control) {
    case IDC_LICENSE_ACCEPT:
    case IDC_LICENSE_REFUSE:
      PostButtons(window, page.id);
      return TRUE;
    case IDC_DESTINATION_BROWSE:
      BrowseDestination(GetDlgItem(window, IDC_DESTINATION_DISPLAY));
      return TRUE;
    case IDC_GROUP_BROWSE:
      BrowseProgramGroup(GetDlgItem(window, IDC_GROUP_EDIT));
      return TRUE;
    case IDC_READY_README:
    case IDC_READY_START:
      ReadReadyOptions(window);
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK WizardPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Every page tells which it is by its template id, kept as its user data.
    int id = int(reinterpret_cast<const PROPSHEETPAGEA*>(lParam)->lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, id);
    if (const Page* page = FindPage(id)) CreatePageControls(window, *page);
    return TRUE;
  }
  const Page* page = FindPage(int(GetWindowLongPtrA(window, GWLP_USERDATA)));
  if (page == nullptr) return FALSE;
  switch (message) {
    case WM_NOTIFY:
      return OnNotify(window, *page, *reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND:
      return OnCommand(window, *page, LOWORD(wParam));
    case WM_DRAWITEM:
      if (wParam != IDC_DESTINATION_DISPLAY) return FALSE;
      DrawDestination(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    default:
      return FALSE;
  }
}

HPROPSHEETPAGE CreateSheetPage(const CommonControlsFunctions& controls, int id) {
  PROPSHEETPAGEA page = {};
  page.dwSize = PROPSHEETPAGEA_V2_SIZE;
  // Wine titles a wizard anew from the title of each page it shows, the template's empty
  // caption unless the page names one; Windows shows this title as well.
  page.dwFlags = PSP_USETITLE;
  page.hInstance = setupState.instance;
  page.pszTemplate = MAKEINTRESOURCEA(id);
  page.pfnDlgProc = WizardPageProc;
  page.pszTitle = InstallationTitle;
  page.lParam = id;
  return controls.createPage(&page);
}

}  // namespace

WizardEnd RunWizard(HWND owner) {
  CommonControlsFunctions controls;
  if (controls.createPage == nullptr || controls.propertySheet == nullptr)
    return WizardEnd::NotShown;
  HPROPSHEETPAGE pages[sizeof kPages / sizeof kPages[0]];
  UINT count = 0;
  bool hasLicense = FindFirstRowWithFlag(FileTable, FileTableCount, FlagLicense) >= 0;
  for (const Page& page : kPages)
    if (page.id != IDD_PAGE_LICENSE || hasLicense)
      pages[count++] = CreateSheetPage(controls, page.id);

  GdiObject<HBITMAP> watermark(
      LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_WATERMARK)));
  PROPSHEETHEADERA sheet = {};
  sheet.dwSize = sizeof sheet;  // the form with the watermark fields
  sheet.dwFlags = kWizardFlag | PSH_WATERMARK | PSH_USEHBMWATERMARK;
  sheet.hwndParent = owner;
  sheet.hInstance = setupState.instance;
  sheet.nPages = count;
  sheet.nStartPage = 0;
  sheet.phpage = pages;
  sheet.hbmWatermark = watermark.get();
  INT_PTR result = controls.propertySheet(&sheet);
  return result > 0 ? WizardEnd::Finish : result == 0 ? WizardEnd::Cancel : WizardEnd::NotShown;
}
