// Resource and control ids of Setup, shared by its resource script and the C++ code.
#pragma once

// Pages: dialog 101 + page number; the folder chooser.
#define IDD_PAGE_START 101
#define IDD_PAGE_WELCOME 102
#define IDD_PAGE_LICENCE 103
#define IDD_PAGE_CUSTOMER 104
#define IDD_PAGE_DESTINATION 105
#define IDD_PAGE_READY 106
#define IDD_PAGE_INSTALLING 107
#define IDD_PAGE_FINISH 108
#define IDD_FOLDER_CHOOSER 109

// Bitmaps.
#define IDB_START 2001
#define IDB_WELCOME 2002
#define IDB_BANNER_LICENCE 2003
#define IDB_BANNER_CUSTOMER 2004
#define IDB_BANNER_FOLDERS 2005
#define IDB_FOLDER 2006
#define IDB_BANNER_READY 2007
#define IDB_BANNER_INSTALLING 2008
#define IDB_FINISH 2009

#define IDI_SETUP 120

// Buttons of every page.
#define IDC_CANCEL 2
#define IDC_NEXT 1000
#define IDC_BACK 1012
#define IDC_FINISH 1010

// Licence page.
#define IDC_LICENCE_TEXT 1005
#define IDC_ACCEPT 1006
#define IDC_REFUSE 1007

// Customer page.
#define IDC_USER_NAME 1005
#define IDC_ORGANISATION 1006

// Destination page.
#define IDC_CHANGE 1001
#define IDC_DESTINATION 1013

// Ready page.
#define IDC_SUMMARY 1005

// Installing page.
#define IDC_STATUS 1018
#define IDC_FILE_PROGRESS 1009
#define IDC_SYSTEM_PROGRESS 1011

// Folder chooser.
#define IDC_CHOOSER_PATH 1017
#define IDC_CHOOSER_LIST 1016
