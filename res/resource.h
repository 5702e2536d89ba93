#pragma once

// Identifiers of the controls, strings and menu items.

// Strings.
#define IDS_ABOUTBOX 101
#define IDS_COMPARE_CONTENTS 102

// Controls of the main dialog.
#define IDC_RESULTS 1000
#define IDC_PRIMARY 1001
#define IDC_SECONDARY 1002
#define IDC_PICK_PRIMARY 1003
#define IDC_PICK_SECONDARY 1004
#define IDC_START 1005
#define IDC_IGNORE 1006
#define IDC_COPY 1007
#define IDC_EXPLORE 1008

// Controls of the ignore list editor.
#define IDC_NAMES 1009
#define IDC_DELETE 1010
#define IDC_ADD 1011
#define IDC_NAME 1012
#define IDC_CANCEL_BUTTON 1014
#define IDC_OK_BUTTON 1015

// Items of the system menu: the About box, and whether START compares the contents of files
// of one size.
#define IDM_ABOUTBOX 0x0010
#define IDM_COMPARE_CONTENTS 0x0020
