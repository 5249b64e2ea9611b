// Adding the selected applications to a group: the run of Add Files, one entry at a time through
// the add dialog, and the three dialogs (confirm, add item, item details).
#include "tavrik.h"
#include "statusbar.h"
#include "progman.h"

#include <stddef.h>

AppEntry ScratchEntry;

static AppEntry *DetailsEntry;

// Deselects an entry that was added; the selected count, Add Files and Launch follow the
// selection as they do when the user changes it.
static void DeselectAdded(HWND mainWindow, DWORD index)
{
    SendDlgItemMessage(mainWindow, IDC_FILES, LB_SETSEL, FALSE, index);
    FilesSelectionChanged(mainWindow);
}

static void AskForGroup(HWND mainWindow)
{
    HWND combo = GetDlgItem(mainWindow, IDC_GROUP);

    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    SetFocus(combo);
}

static void ShowAddingDone(HWND mainWindow)
{
    SetDlgItemText(mainWindow, IDC_ADDFILES, AddFilesText);
    SetWindowText(StatusLine, ReadyText);
    LastHelpId = NO_HELP_ID;
}

// An entry that no add-item command can carry is not the group's fault: the user is told which
// character of which application it is, and the run goes on. Returns 1 when it told so.
static int RefuseUncarried(const AppEntry *entry)
{
    char format[128];
    char shown[24];
    char text[COMMAND_SIZE];
    int found = UncarriedCharacter(entry);

    if (found == 0)
        return 0;
    if (found == '\t')
        lstrcpy(shown, "a tab");
    else if (found == '\n' || found == '\r')
        lstrcpy(shown, "a line break");
    else
        wsprintf(shown, "the character '%c'", found);
    LoadString(ProgramInstance, IDS_CANNOT_CARRY, format, sizeof(format));
    wsprintf(text, format, entry->CommandLine, shown);
    ShowMessage(text, MB_ICONEXCLAMATION | MB_OK);
    return 1;
}

// Adds one entry through the add dialog; the run's group name is replaced on Add all. Returns
// the button that ended the last dialog shown.
INT_PTR ConfirmAndAddItem(HWND mainWindow, DWORD index, char *groupName, char *command)
{
    AddItemRequest request;
    INT_PTR result;

    request.Index = index;
    lstrcpyn(request.GroupName, groupName, sizeof(request.GroupName));
    for (;;) {
        result = DialogBoxParam(ProgramInstance, MAKEINTRESOURCE(IDD_ADDITEM), mainWindow, AddItemDlgProc,
                                (LPARAM)&request);
        if (result == IDC_ADDALL)
            lstrcpy(groupName, request.GroupName);
        else if (result != IDC_ADD)
            return result;
        if (!ExecCreateGroup(mainWindow, request.GroupName, command, 0))
            continue;
        BringWindowToTop(mainWindow);
        RefreshGroups(mainWindow);
        if (ExecAddItem(&FoundTable.Entries[index], command)) {
            DeselectAdded(mainWindow, index);
            return result;
        }
        if (RefuseUncarried(&FoundTable.Entries[index]))
            return result;
        if (ShowStringMessage(IDS_ADD_FAILED, MB_ICONEXCLAMATION | MB_OKCANCEL) != IDOK)
            return result;
    }
}

// One run of Add Files. It ends at its next entry when Add Files is pressed again or the main
// window is closed (the conversation is then gone; what was added stays).
void AddFilesToGroup(HWND mainWindow)
{
    char groupName[GROUP_NAME_SIZE];
    char command[COMMAND_SIZE];
    int confirm, stop;
    INT_PTR result;
    DWORD i;

    if (SendDlgItemMessage(mainWindow, IDC_FILES, LB_GETSELCOUNT, 0, 0) <= 0 &&
        ShowMessage("You have not selected any programs. Would you like to create a new group ?",
                    MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    GetDlgItemText(mainWindow, IDC_GROUP, groupName, sizeof(groupName));
    if (groupName[0] == '\0') {
        ShowStringMessage(IDS_NEED_GROUP, MB_ICONEXCLAMATION | MB_OK);
        AskForGroup(mainWindow);
        return;
    }
    if (DialogBoxParam(ProgramInstance, MAKEINTRESOURCE(IDD_CONFIRMADD), mainWindow, ConfirmAddDlgProc, 0) ==
        IDCANCEL)
        return;
    confirm = ConfirmEach;
    stop = 0;

    SetWindowText(StatusLine, AddingText);
    SetDlgItemText(mainWindow, IDC_ADDFILES, StopAddingText);
    if (!ExecCreateGroup(mainWindow, groupName, command, 0)) {
        RefreshGroups(mainWindow);
        ShowAddingDone(mainWindow);
        AskForGroup(mainWindow);
        return;
    }
    RefreshGroups(mainWindow);

    for (i = 0; i < FoundTable.Count && !stop && AddRunning && !MainClosing; i++) {
        if (SendDlgItemMessage(mainWindow, IDC_FILES, LB_GETSEL, i, 0) > 0) {
            result = 0;
            if (confirm) {
                result = ConfirmAndAddItem(mainWindow, i, groupName, command);
            } else if (ExecAddItem(&FoundTable.Entries[i], command)) {
                DeselectAdded(mainWindow, i);
            } else if (RefuseUncarried(&FoundTable.Entries[i])) {
                /* it stays selected; the run goes on with the next */
            } else if (ShowStringMessage(IDS_ADD_FAILED, MB_ICONEXCLAMATION | MB_OKCANCEL) == IDOK) {
                result = ConfirmAndAddItem(mainWindow, i, groupName, command);
            } else {
                stop = 1;
            }
            if (result == IDCANCEL)
                stop = 1;
            else if (result == IDC_ADDALL)
                confirm = 0;
        }
        PumpMessages();
    }

    BringWindowToTop(mainWindow);
    SetActiveWindow(mainWindow);
    ShowAddingDone(mainWindow);
}

INT_PTR CALLBACK ConfirmAddDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        CheckDlgButton(dialog, IDC_CONFIRMEACH, ConfirmEach ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)
            return FALSE;
        ConfirmEach = IsDlgButtonChecked(dialog, IDC_CONFIRMEACH) == BST_CHECKED;
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

static void InitAddItemDialog(HWND dialog, AddItemRequest *request)
{
    HWND combo = GetDlgItem(dialog, IDC_GROUP);
    int i;

    SetWindowLongPtr(dialog, DWLP_USER, (LONG_PTR)request);
    for (i = 0; i < GroupTable.Count; i++)
        SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)GroupTable.Names[i]);
    SendMessage(combo, CB_LIMITTEXT, GROUP_NAME_SIZE - 1, 0);
    ScratchEntry = FoundTable.Entries[request->Index];
    SetDlgItemText(dialog, IDC_APPLICATION, ScratchEntry.CommandLine);
    SetWindowText(combo, request->GroupName);
    BringWindowToTop(dialog);
}

// Add and Add all commit the working copy to the table, with the command line as shown and the
// group as typed or chosen.
static void CommitAddItem(HWND dialog, AddItemRequest *request)
{
    AppEntry *entry = &FoundTable.Entries[request->Index];

    *entry = ScratchEntry;
    GetDlgItemText(dialog, IDC_APPLICATION, entry->CommandLine, sizeof(entry->CommandLine));
    GetDlgItemText(dialog, IDC_GROUP, request->GroupName, sizeof(request->GroupName));
}

INT_PTR CALLBACK AddItemDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    AddItemRequest *request = (AddItemRequest *)GetWindowLongPtr(dialog, DWLP_USER);

    switch (message) {
    case WM_INITDIALOG:
        InitAddItemDialog(dialog, (AddItemRequest *)lParam);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_ADD:
        case IDC_ADDALL:
            CommitAddItem(dialog, request);
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        case IDC_SKIP:
        case IDCANCEL:
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        case IDC_DETAILS:
            if (DialogBoxParam(ProgramInstance, MAKEINTRESOURCE(IDD_ITEMDETAILS), dialog, ItemDetailsDlgProc,
                               (LPARAM)&ScratchEntry) == IDOK)
                SetDlgItemText(dialog, IDC_APPLICATION, ScratchEntry.CommandLine);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// The text fields of the details dialog, each limited to what its field holds.
static const struct {
    int id;
    size_t offset;
} DetailTexts[] = {
    {IDC_CMDLINE, offsetof(AppEntry, CommandLine)},
    {IDC_ITEMNAME, offsetof(AppEntry, Name)},
    {IDC_ICONFILE, offsetof(AppEntry, IconPath)},
    {IDC_STARTDIR, offsetof(AppEntry, StartupDir)},
};

static const struct {
    int id;
    size_t offset;
} DetailNumbers[] = {
    {IDC_ICONINDEX, offsetof(AppEntry, IconIndex)},
    {IDC_XPOS, offsetof(AppEntry, XPos)},
    {IDC_YPOS, offsetof(AppEntry, YPos)},
    {IDC_HOTKEY, offsetof(AppEntry, HotKey)},
};

static void ShowDetails(HWND dialog, const AppEntry *entry)
{
    size_t k;

    for (k = 0; k < sizeof(DetailTexts) / sizeof(DetailTexts[0]); k++) {
        SendDlgItemMessage(dialog, DetailTexts[k].id, EM_LIMITTEXT, APP_TEXT_SIZE - 1, 0);
        SetDlgItemText(dialog, DetailTexts[k].id, (const char *)entry + DetailTexts[k].offset);
    }
    for (k = 0; k < sizeof(DetailNumbers) / sizeof(DetailNumbers[0]); k++)
        SetDlgItemInt(dialog, DetailNumbers[k].id, *(const DWORD *)((const char *)entry + DetailNumbers[k].offset),
                      FALSE);
    CheckDlgButton(dialog, IDC_MINIMIZED, entry->Minimized == 1 ? BST_CHECKED : BST_UNCHECKED);
}

// A number the control does not hold as an unsigned decimal reads as 0.
static void ReadDetails(HWND dialog, AppEntry *entry)
{
    BOOL read;
    size_t k;

    for (k = 0; k < sizeof(DetailTexts) / sizeof(DetailTexts[0]); k++)
        GetDlgItemText(dialog, DetailTexts[k].id, (char *)entry + DetailTexts[k].offset, APP_TEXT_SIZE);
    for (k = 0; k < sizeof(DetailNumbers) / sizeof(DetailNumbers[0]); k++)
        *(DWORD *)((char *)entry + DetailNumbers[k].offset) = GetDlgItemInt(dialog, DetailNumbers[k].id, &read, FALSE);
    entry->Minimized = IsDlgButtonChecked(dialog, IDC_MINIMIZED) == BST_CHECKED;
}

INT_PTR CALLBACK ItemDetailsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        DetailsEntry = (AppEntry *)lParam;
        ShowDetails(dialog, DetailsEntry);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK)
            ReadDetails(dialog, DetailsEntry);
        else if (LOWORD(wParam) != IDCANCEL)
            return FALSE;
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}
