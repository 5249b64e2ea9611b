/* resource.h: the numbers of Tavrik's dialogs, controls and strings. */
#ifndef TAVRIK_RESOURCE_H
#define TAVRIK_RESOURCE_H

/* Dialogs */
#define IDD_MAIN 100
#define IDD_ABOUT 110
#define IDD_CONFIRMADD 120
#define IDD_ADDITEM 130
#define IDD_ITEMDETAILS 140
#define IDD_RESTOREGROUPS 200

/* Controls of the main dialog; a control's help text is the string with its number. */
#define IDC_GROUPEDIT 1001
#define IDC_SEARCH 1010
#define IDC_DRIVES 1020
#define IDC_DIRECTORY 1030
#define IDC_FILEMASK 1040
#define IDC_GROUP 1050
#define IDC_FILES 1060
#define IDC_ADDFILES 1070
#define IDC_VIEWICONS 1090
#define IDC_SUBDIRS 1100
#define IDC_ABOUT 1110
#define IDC_DELETEGROUP 1125
#define IDC_FOUNDCOUNT 1130
#define IDC_STATUSBAR 1140
#define IDC_STATUSTEXT 1150
#define IDC_CLOCK 1160
#define IDC_LAUNCH 1170
#define IDC_SELCOUNT 1390
#define IDC_SAVEDESKTOP 1410
#define IDC_RESTOREDESKTOP 1420

/* Controls of the add dialogs */
#define IDC_CONFIRMEACH 1200
#define IDC_APPLICATION 1210
#define IDC_ADD 1220
#define IDC_SKIP 1230
#define IDC_ADDALL 1240
#define IDC_DETAILS 1250
#define IDC_LOCATION 501
#define IDC_CMDLINE 1300
#define IDC_ITEMNAME 1310
#define IDC_ICONFILE 1320
#define IDC_ICONINDEX 1330
#define IDC_XPOS 1340
#define IDC_YPOS 1350
#define IDC_STARTDIR 1360
#define IDC_HOTKEY 1370
#define IDC_MINIMIZED 1380

/* Controls of the restore dialog */
#define IDC_RESTORETEXT 202
#define IDC_NAMEHEADING 203
#define IDC_SETTINGHEADING 204

/* Controls of the about box */
#define IDC_VERSIONKEY0 6000

/* Strings */
#define IDS_STARTHELP 1000
#define IDS_SAVEHEADER 2000
#define IDS_START_SEARCH 5000
#define IDS_STOP_SEARCH 5010
#define IDS_ADD_FILES 5020
#define IDS_STOP_ADDING 5030
#define IDS_SELECT_ALL 5040
#define IDS_SELECT_NONE 5050
#define IDS_SEARCHING 5060
#define IDS_ADDING 5070
#define IDS_READY 5080
#define IDS_COMMON 5085
#define IDS_CAPTION 5090
#define IDS_NEED_GROUP 5100
#define IDS_CONFIRM_DELETE 5110
#define IDS_GROUP_FAILED 5120
#define IDS_ADD_FAILED 5130
#define IDS_TABLE_FULL 5140
#define IDS_RESTORING 5150
#define IDS_CANNOT_CARRY 5160

#endif
