#include "setup/handover/users_shell.h"

#include <exdisp.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlobj.h>

#include "common/owners.h"

namespace {

// A text as COM takes it, in UTF-16, freed once.
class WideText {
 public:
  explicit WideText(const char* text) {
    WCHAR wide[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, wide, MAX_PATH) > 0)
      text_ = SysAllocString(wide);
  }
  WideText(const WideText&) = delete;
  WideText& operator=(const WideText&) = delete;
  ~WideText() { SysFreeString(text_); }
  BSTR get() const { return text_; }

 private:
  BSTR text_ = nullptr;
};

VARIANT Text(BSTR text) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = text;
  return value;
}

// The shell's Application object of the desktop's view, which Explorer serves as the user.
HRESULT DesktopsShell(ComPtr<IShellDispatch2>& shell) {
  ComPtr<IShellWindows> windows;
  HRESULT result = CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER,
                                    IID_IShellWindows, windows.out());
  if (FAILED(result)) return result;
  VARIANT desktop;
  VariantInit(&desktop);
  desktop.vt = VT_I4;
  desktop.lVal = CSIDL_DESKTOP;
  VARIANT none;
  VariantInit(&none);
  long window = 0;
  ComPtr<IDispatch> found;
  result = windows->FindWindowSW(&desktop, &none, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH,
                                 reinterpret_cast<IDispatch**>(found.out()));
  if (result != S_OK) return FAILED(result) ? result : E_FAIL;
  ComPtr<IServiceProvider> services;
  ComPtr<IShellBrowser> browser;
  ComPtr<IShellView> view;
  ComPtr<IDispatch> background;
  ComPtr<IShellFolderViewDual> folderView;
  ComPtr<IDispatch> application;
  if (FAILED(result = found->QueryInterface(IID_IServiceProvider, services.out())) ||
      FAILED(result = services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser,
                                             browser.out())) ||
      FAILED(result = browser->QueryActiveShellView(
                 reinterpret_cast<IShellView**>(view.out()))) ||
      FAILED(result = view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.out())) ||
      FAILED(result = background->QueryInterface(IID_IShellFolderViewDual, folderView.out())) ||
      FAILED(result = folderView->get_Application(
                 reinterpret_cast<IDispatch**>(application.out()))))
    return result;
  return application->QueryInterface(IID_IShellDispatch2, shell.out());
}

}  // namespace

bool OpenThroughUsersShell(const char* path, const char* directory, HRESULT& result) {
  ComInit com;
  ComPtr<IShellDispatch2> shell;
  WideText file(path), folder(directory), verb("open");
  result = E_OUTOFMEMORY;
  if (file.get() == nullptr || folder.get() == nullptr || verb.get() == nullptr) return false;
  result = DesktopsShell(shell);
  if (FAILED(result)) return false;
  VARIANT none;
  VariantInit(&none);
  VARIANT show;
  VariantInit(&show);
  show.vt = VT_I4;
  show.lVal = SW_SHOWNORMAL;
  result = shell->ShellExecute(file.get(), none, Text(folder.get()), Text(verb.get()), show);
  return SUCCEEDED(result);
}
