#include "setup/wizard/sheet_layout.h"

#include "resources/ids.h"

// The sheet reckons the room for its pages from their size in dialog units, converted in its
// own font (MS Shell Dlg 8), while each page lays itself out in its template's font (MS Shell
// Dlg 9): the right and bottom of every page would be cut off. Windows does the same as Wine
// here, and PSH_USEPAGEFONT, which asks for the pages' font, changes nothing under Wine 8. So
// the program makes the room itself. Wine also puts a page back into the reckoned room every
// time it shows it, just before the page becomes active, which is why this runs at every
// activation; once the sheet is big enough, it only gives the page its size again.

namespace {

RECT RectInSheet(HWND sheet, HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The page area ends where the first visible control of the sheet below the page's top
// begins: the divider line above the buttons. Measured from the layout, not from a
// control id, so that it holds for every version of the common controls.
struct AreaBottom {
  HWND sheet;
  LONG pageTop;
  LONG bottom;
};

BOOL CALLBACK FindAreaBottom(HWND child, LPARAM data) {
  auto& area = *reinterpret_cast<AreaBottom*>(data);
  // Its own style, not IsWindowVisible: the first page becomes active before the sheet shows.
  bool shown = (GetWindowLongPtrA(child, GWL_STYLE) & WS_VISIBLE) != 0;
  if (GetParent(child) != area.sheet || !shown) return TRUE;
  RECT rect = RectInSheet(area.sheet, child);
  if (rect.top > area.pageTop && rect.top < area.bottom) area.bottom = rect.top;
  return TRUE;
}

// The sheet's own controls below the page area (the divider and the buttons, also those
// hidden now) move down by dy; the buttons move right by dx, and what spans the sheet from
// the page's left edge (the divider) grows by dx.
struct Shift {
  HWND sheet;
  LONG pageLeft;
  LONG areaBottom;
  int dx, dy;
};

BOOL CALLBACK ShiftControl(HWND child, LPARAM data) {
  const auto& shift = *reinterpret_cast<const Shift*>(data);
  if (GetParent(child) != shift.sheet) return TRUE;
  RECT rect = RectInSheet(shift.sheet, child);
  if (rect.top < shift.areaBottom) return TRUE;
  bool spans = rect.left <= shift.pageLeft;
  SetWindowPos(child, nullptr, rect.left + (spans ? 0 : shift.dx), rect.top + shift.dy,
               rect.right - rect.left + (spans ? shift.dx : 0), rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

// Grows the sheet by dx and dy around its middle, with its controls below the page area.
void GrowSheet(const Shift& shift) {
  RECT frame;
  GetWindowRect(shift.sheet, &frame);
  SetWindowPos(shift.sheet, nullptr, frame.left - shift.dx / 2, frame.top - shift.dy / 2,
               frame.right - frame.left + shift.dx, frame.bottom - frame.top + shift.dy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  EnumChildWindows(shift.sheet, ShiftControl, reinterpret_cast<LPARAM>(&shift));
}

}  // namespace

void FitSheetToPage(HWND page) {
  HWND sheet = GetParent(page);
  // The page's size in its own font.
  RECT needed = {0, 0, PAGE_WIDTH, PAGE_HEIGHT};
  MapDialogRect(page, &needed);
  RECT placed = RectInSheet(sheet, page);
  RECT client;
  GetClientRect(sheet, &client);
  AreaBottom area = {sheet, placed.top, client.bottom};
  EnumChildWindows(sheet, FindAreaBottom, reinterpret_cast<LPARAM>(&area));

  // As much room to the right of the page as the sheet leaves to its left.
  int dx = int(2 * placed.left + needed.right - client.right);
  int dy = int(placed.top + needed.bottom - area.bottom);
  Shift shift = {sheet, placed.left, area.bottom, dx > 0 ? dx : 0, dy > 0 ? dy : 0};
  if (shift.dx > 0 || shift.dy > 0) GrowSheet(shift);

  LONG width = placed.right - placed.left, height = placed.bottom - placed.top;
  SetWindowPos(page, nullptr, placed.left, placed.top,
               needed.right > width ? needed.right : width,
               needed.bottom > height ? needed.bottom : height, SWP_NOZORDER | SWP_NOACTIVATE);
}
