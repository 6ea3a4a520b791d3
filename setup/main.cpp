// The entry point: the claim that no other Setup or Uninstall runs, the journal of an earlier
// run that did not end carried out, a hidden owner window for every dialog of the run,
// detection, the space estimate, the wizard and, after Finish, the install; then an ordinary
// message loop ends the process with code 0. No command line is read.
#include <windows.h>
#include <shlobj.h>

#include "common/exit_codes.h"
#include "common/product.h"
#include "common/system_dll.h"
#include "recovery/recover.h"
#include "setup/catalogue.h"
#include "setup/detect.h"
#include "setup/install/install.h"
#include "setup/report_error.h"
#include "setup/state.h"
#include "setup/wizard/wizard.h"

namespace {

LRESULT CALLBACK SetupWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

void RegisterSetupWindowClass(HINSTANCE instance) {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = SetupWindowProc;
  windowClass.hInstance = instance;
  // No icon carries this name (the icon group is 501), so the class has none; the window
  // is never shown.
  windowClass.hIcon = LoadIconA(instance, "Setupicon");
  windowClass.hIconSm = LoadIconA(instance, "Setupicon");
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = SetupWindowClass;
  RegisterClassExA(&windowClass);
}

HFONT CreateTitleFont() {
  return CreateFontA(24, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, "Arial");
}

// Never shown; placed so that windows positioned relative to their owner (the progress
// window) appear near the middle of the screen.
HWND CreateSetupWindow(HINSTANCE instance) {
  int x = GetSystemMetrics(SM_CXFULLSCREEN) / 2 - 220;
  int y = GetSystemMetrics(SM_CYFULLSCREEN) / 2 - 160;
  return CreateWindowExA(0, SetupWindowClass, "", WS_POPUP, x, y, 1, 1, nullptr, nullptr,
                         instance, nullptr);
}

void RunSetup(HWND owner) {
  SetDefaultChoices();
  DetectPreviousInstall();
  EstimateInstallSize();
  if (RunWizard(owner)) RunInstall(owner);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // Before anything can load a DLL: none is to come from the folder Setup.exe was run from.
  RestrictDllSearchToSystem();
  // Held until the process ends. Before anything looks at the machine: what an earlier
  // installation left must be whole.
  RunClaim claim;
  if (!StartRun(claim, TellUser)) return ExitAlreadyRunning;
  setupState.instance = instance;
  RegisterSetupWindowClass(instance);
  setupState.titleFont = CreateTitleFont();
  HWND owner = CreateSetupWindow(instance);
  if (SUCCEEDED(SHGetMalloc(&setupState.shellAllocator))) RunSetup(owner);
  PostQuitMessage(0);
  DeleteObject(setupState.titleFont);
  setupState.titleFont = nullptr;
  MSG message;
  BOOL result;
  while ((result = GetMessageA(&message, nullptr, 0, 0)) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // The quit message carries 0; a failing queue ends the program with 0 all the same.
  return result == 0 ? static_cast<int>(message.wParam) : 0;
}
