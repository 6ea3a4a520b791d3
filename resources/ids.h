// Resource and control ids, shared by the resource scripts and the code.
#pragma once

#define IDI_SETUP 501           // icon group of the program
#define IDB_WATERMARK 502       // wizard watermark, 480 x 64, 8 bits a pixel, RLE8

// Payload: "QFILE" resources with integer ids from 10000 upwards (generated).
#define PAYLOAD_RESOURCE_TYPE "QFILE"

// Dialogs.
#define IDD_CONFIRM_CANCEL 121        // "Setup is not complete": Resume or Exit Setup
#define IDD_PROGRESS 131              // the modeless progress window of the install
#define IDD_WARN_OTHER_DIRECTORY 141  // destination differs from the earlier installation
#define IDD_WARN_DOWNGRADE 151        // a newer version is installed
#define IDD_WARN_INCOMPATIBLE 161     // an old, not fully compatible version is installed
#define IDD_SCOPE 171                 // before the wizard: install for all users or for me

// The question of whom to install for: its text and its two choices (Cancel is IDCANCEL).
#define IDC_SCOPE_TEXT 405
#define IDC_SCOPE_ALL_USERS 406
#define IDC_SCOPE_CURRENT_USER 407
// Its icon has an id of its own: -1, the warnings' static id, is also the text of every
// message box, which the question must not be taken for.
#define IDC_SCOPE_ICON 408

// The two buttons of every warning dialog. Button 7 is the default: Resume (121), Reset
// directory (141), Exit Setup (151, 161). Button 6 is Exit Setup (121) or Continue.
#define IDC_WARNING_DEFAULT 7
#define IDC_WARNING_OTHER 6
// The program has no icon of this id, so the system's question mark (IDI_QUESTION) shows.
#define IDI_QUESTION_MARK 32514
// The text control of each warning dialog.
#define IDC_OTHER_DIRECTORY_TEXT 401
#define IDC_DOWNGRADE_TEXT 402
#define IDC_CONFIRM_CANCEL_TEXT 403
#define IDC_INCOMPATIBLE_TEXT 404

// Progress window.
#define IDC_PROGRESS_STATUS 301
#define IDC_PROGRESS_BAR 302
#define IDC_PROGRESS_CANCEL 303

// Destination page: the owner-drawn display of the destination directory.
#define IDC_DESTINATION_DISPLAY 232

// Wizard pages (property-sheet page templates), in sheet order. Every page template is
// PAGE_WIDTH x PAGE_HEIGHT dialog units in its own font.
#define PAGE_WIDTH 300
#define PAGE_HEIGHT 100
#define IDD_PAGE_WELCOME 101
#define IDD_PAGE_LICENSE 102
#define IDD_PAGE_DESTINATION 103
#define IDD_PAGE_GROUP 104
#define IDD_PAGE_DESKTOP 105
#define IDD_PAGE_READY 106

// Controls of the pages. Titles are drawn in the bold title font; the texts with
// placeholders are expanded when their page is created.
#define IDC_WELCOME_TITLE 210
#define IDC_WELCOME_TEXT 211
#define IDC_LICENSE_TEXT 222
#define IDC_LICENSE_ACCEPT 223
#define IDC_LICENSE_REFUSE 224
#define IDC_DESTINATION_TITLE 230
#define IDC_DESTINATION_TEXT 231
#define IDC_DESTINATION_BROWSE 233
#define IDC_GROUP_TITLE 240
#define IDC_GROUP_EDIT 242
#define IDC_GROUP_BROWSE 243
#define IDC_DESKTOP_TITLE 250
#define IDC_DESKTOP_TEXT 251
#define IDC_DESKTOP_CHECK 252
#define IDC_READY_TITLE 290
#define IDC_READY_README 292
#define IDC_READY_START 293
