// Stand-in for the separate uninstaller, which is not part of this project: it only says so.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  MessageBoxA(nullptr, "This stand-in uninstaller removes nothing.", "Uninstall Tavlo",
              MB_OK | MB_ICONINFORMATION);
  return 0;
}
