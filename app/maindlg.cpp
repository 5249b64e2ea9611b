// The main dialog's procedure: initialisation, closing and the routing of its messages and
// commands to the operations of the program.
#include "tavrik.h"
#include "statusbar.h"
#include "search.h"
#include "progman.h"
#include "desktop.h"

#include "dirarada.h"

#include <stdio.h>

char SaveHeaderText[128];
char StartSearchText[128];
char StopSearchText[128];
char AddFilesText[128];
char StopAddingText[128];
char SearchingText[128];
char AddingText[128];
char ReadyText[10];
char CaptionText[128];
char CommonText[9];
int ConsoleMode = 0;

static char StartDirectory[MAX_PATH];
static int CloseAttempts;

// On the command line a message goes to standard error, after the program's name, and is
// answered with OK.
int ShowMessage(const char *text, UINT type)
{
    if (ConsoleMode) {
        fprintf(stderr, "tavrik: %s\n", text);
        return IDOK;
    }
    return MessageBox(MainDialog, text, CaptionText, type);
}

int ShowStringMessage(UINT id, UINT type)
{
    char text[128];

    LoadString(ProgramInstance, id, text, sizeof(text));
    return ShowMessage(text, type);
}

void LoadMainStrings(void)
{
    LoadString(ProgramInstance, IDS_SAVEHEADER, SaveHeaderText, sizeof(SaveHeaderText));
    LoadString(ProgramInstance, IDS_START_SEARCH, StartSearchText, sizeof(StartSearchText));
    LoadString(ProgramInstance, IDS_STOP_SEARCH, StopSearchText, sizeof(StopSearchText));
    LoadString(ProgramInstance, IDS_ADD_FILES, AddFilesText, sizeof(AddFilesText));
    LoadString(ProgramInstance, IDS_STOP_ADDING, StopAddingText, sizeof(StopAddingText));
    LoadString(ProgramInstance, IDS_SEARCHING, SearchingText, sizeof(SearchingText));
    LoadString(ProgramInstance, IDS_ADDING, AddingText, sizeof(AddingText));
    LoadString(ProgramInstance, IDS_READY, ReadyText, sizeof(ReadyText));
    LoadString(ProgramInstance, IDS_CAPTION, CaptionText, sizeof(CaptionText));
    LoadString(ProgramInstance, IDS_COMMON, CommonText, sizeof(CommonText));
}

static BOOL InitMainDialog(HWND dialog)
{
    HMENU systemMenu = GetSystemMenu(dialog, FALSE);
    char driveSpec[] = "*.*";
    DWORD length;

    // Boxes shown while the dialog is being made are owned by it too.
    MainDialog = dialog;
    CloseAttempts = 0;
    MainClosing = 0;
    EnableMenuItem(systemMenu, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(systemMenu, SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
    LoadMainStrings();

    // A current directory too long for the buffer leaves the directory field empty.
    length = GetCurrentDirectory(sizeof(StartDirectory), StartDirectory);
    if (length == 0 || length >= sizeof(StartDirectory))
        StartDirectory[0] = '\0';
    CheckDlgButton(dialog, IDC_SUBDIRS, BST_CHECKED);
    SetDlgItemText(dialog, IDC_DIRECTORY, StartDirectory);
    DlgDirList(dialog, driveSpec, IDC_DRIVES, 0, DDL_DRIVES | DDL_EXCLUSIVE);
    SetDlgItemText(dialog, IDC_FILEMASK, "*.EXE");
    // A group name longer than its slot would be cut into another group's name.
    SendDlgItemMessage(dialog, IDC_GROUP, CB_LIMITTEXT, GROUP_NAME_SIZE - 1, 0);
    EnableWindow(GetDlgItem(dialog, IDC_ADDFILES), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_LAUNCH), FALSE);
    CenterWindow(dialog);
    DialogBaseUnitX = LOWORD(GetDialogBaseUnits());
    EnumChildWindows(dialog, InstallHelpSubclass, 0);

    if (ConnectToProgman()) {
        RefreshGroups(dialog);
        FillGroupCombo(dialog);
    } else {
        ShowMessage("Could not connect to Program Manager", MB_ICONHAND | MB_OK);
        PostMessage(dialog, WM_CLOSE, 0, 0);
    }
    return TRUE;
}

// Hides the dialog and closes the conversation; a failed disconnect is tried again 100 ms
// later, until it succeeds or MAX_CLOSE_ATTEMPTS have failed, when the program ends anyway.
static void CloseMainDialog(HWND dialog)
{
    ShowWindow(dialog, SW_HIDE);
    MainClosing = 1;
    CloseAttempts++;
    if (DisconnectFromProgman() || CloseAttempts >= MAX_CLOSE_ATTEMPTS) {
        PostQuitMessage(0);
        return;
    }
    Sleep(100);
    PostMessage(dialog, WM_CLOSE, 0, 0);
}

// Add Files starts an add; pressed again while it runs, it tells the run to stop.
static void ToggleAdding(HWND dialog)
{
    if (AddRunning) {
        AddRunning = 0;
        return;
    }
    AddRunning = 1;
    AddFilesToGroup(dialog);
    FillGroupCombo(dialog);
    AddRunning = 0;
}

// The directory and its check box count only while no drive is selected.
void UpdateDriveDependents(HWND dialog)
{
    BOOL noDrive = SendDlgItemMessage(dialog, IDC_DRIVES, LB_GETSELCOUNT, 0, 0) == 0;

    EnableWindow(GetDlgItem(dialog, IDC_DIRECTORY), noDrive);
    EnableWindow(GetDlgItem(dialog, IDC_SUBDIRS), noDrive);
}

static BOOL RouteCommand(HWND dialog, int id, int notification)
{
    switch (id) {
    case IDCANCEL:
        PostMessage(dialog, WM_CLOSE, 0, 0);
        return TRUE;
    case IDC_SEARCH:
        StartStopSearch(dialog);
        return TRUE;
    case IDC_DRIVES:
        if (notification != LBN_SELCHANGE)
            return FALSE;
        UpdateDriveDependents(dialog);
        return TRUE;
    case IDC_FILES:
        if (notification == LBN_SELCHANGE) {
            FilesSelectionChanged(dialog);
            return TRUE;
        }
        if (notification == LBN_DBLCLK) {
            ToggleSelectAll(dialog);
            return TRUE;
        }
        return FALSE;
    case IDC_ADDFILES:
        ToggleAdding(dialog);
        return TRUE;
    case IDC_VIEWICONS:
        ToggleIconView(dialog);
        return TRUE;
    case IDC_ABOUT:
        DialogBoxParam(ProgramInstance, MAKEINTRESOURCE(IDD_ABOUT), dialog, AboutDlgProc, 0);
        return TRUE;
    case IDC_DELETEGROUP:
        DeleteChosenGroup(dialog);
        RefreshGroups(dialog);
        FillGroupCombo(dialog);
        return TRUE;
    case IDC_LAUNCH:
        LaunchSelected(dialog);
        return TRUE;
    case IDC_SAVEDESKTOP:
        SaveDesktop(dialog);
        FillGroupCombo(dialog);
        return TRUE;
    case IDC_RESTOREDESKTOP:
        RestoreDesktop(dialog);
        FillGroupCombo(dialog);
        return TRUE;
    }
    return FALSE;
}

// Moves a top-level window to the middle of the screen, keeping its size and z-order.
void CenterWindow(HWND window)
{
    RECT frame;
    int width, height, screenWidth, screenHeight;
    HDC dc;

    GetWindowRect(window, &frame);
    width = frame.right - frame.left;
    height = frame.bottom - frame.top;
    dc = GetDC(window);
    screenWidth = GetDeviceCaps(dc, HORZRES);
    screenHeight = GetDeviceCaps(dc, VERTRES);
    ReleaseDC(window, dc);
    SetWindowPos(window, NULL, screenWidth / 2 - width / 2, screenHeight / 2 - height / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
}

INT_PTR CALLBACK MainDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return InitMainDialog(dialog);
    case WM_CLOSE:
        CloseMainDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        return RouteCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_NCHITTEST:
        ShowDialogHelp(dialog, wParam, lParam);
        return FALSE;
    case WM_MEASUREITEM:
        if (wParam == IDC_FILES)
            MeasureFoundItem((MEASUREITEMSTRUCT *)lParam);
        return TRUE;
    case WM_DRAWITEM:
        if (wParam == IDC_FILES)
            DrawFoundItem((const DRAWITEMSTRUCT *)lParam);
        return TRUE;
    case WM_TIMER:
        TickClock();
        return TRUE;
    case WM_FILEFOUND:
        AddFoundEntry(dialog, (const WIN32_FIND_DATA *)lParam);
        return TRUE;
    }
    return FALSE;
}
