// Resource and control ids, shared by the resource scripts and the code.
#pragma once

#define IDI_SETUP 501           // icon group of the program
#define IDB_WATERMARK 502       // wizard watermark, 480 x 64, 256 colours, RLE8

// Payload: "QFILE" resources with integer ids from 10000 upwards (generated).
#define PAYLOAD_RESOURCE_TYPE "QFILE"

// Dialogs.
#define IDD_CONFIRM_CANCEL 121        // "Setup is not complete": Resume or Exit Setup
#define IDD_PROGRESS 131              // the modeless progress window of the install
#define IDD_WARN_OTHER_DIRECTORY 141  // destination differs from the earlier installation
#define IDD_WARN_DOWNGRADE 151        // a newer version is installed
#define IDD_WARN_INCOMPATIBLE 161     // an old, not fully compatible version is installed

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
