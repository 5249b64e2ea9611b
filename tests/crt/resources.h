// Ids of the crt tests' resources.
#define IDS_HELLO 1
#define IDS_ONE 2
#define IDS_CAFE 17
#define IDS_EMPTY 18
#define IDS_LAST 31
#define IDD_NUMBERED 123
#define IDD_NEUTRAL 77
#define IDI_NUMBERED 200
