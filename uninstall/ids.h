// Resource and control ids of Uninstall.exe, shared by its resource script and its code.
#pragma once

#define IDI_UNINSTALL 501  // icon group of the program, the same picture as Setup's

// Dialogs, all captioned "Tavlo Uninstall".
#define IDD_UNINSTALL_QUESTION 701  // remove Tavlo? Yes (IDYES) or No (IDNO)
#define IDD_UNINSTALL_IN_USE 702    // a file cannot be removed: Retry (IDRETRY) or Cancel
#define IDD_UNINSTALL_MESSAGE 703   // the closing message or an error: OK (IDOK)
#define IDD_UNINSTALL_PROGRESS 704  // the modeless progress window

// The program has no icons of these ids, so the system's own show.
#define IDI_SYSTEM_QUESTION 32514
#define IDI_SYSTEM_WARNING 32515
#define IDI_SYSTEM_INFORMATION 32516

// Controls.
#define IDC_UNINSTALL_ICON 710
#define IDC_UNINSTALL_TEXT 711  // the text of the three dialogs
#define IDC_UNINSTALL_STATUS 712
#define IDC_UNINSTALL_BAR 713
