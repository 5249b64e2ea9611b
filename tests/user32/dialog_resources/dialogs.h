// Ids of the dialog templates compiled into the dialog resource tests.
#define IDD_UNITS 100
#define IDC_NAME 101
#define IDC_SUBDIRS 102
