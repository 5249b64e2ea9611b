// The search for applications: in one directory (with or without its subdirectories) or over
// whole drives, each match recorded through WM_FILEFOUND; at the end the found list is filled.
#include "tavrik.h"
#include "statusbar.h"
#include "search.h"

#include <string.h>

#define MAX_DRIVES 26

// Set while RunSearch is on the stack, also while a stopped search still unwinds.
static int SearchActive;

// Forms the full path of a name in a directory; 0 when it would not fit in 259 characters.
static int FormFullPath(char *path, const char *directory, const char *name)
{
    int directoryLength = lstrlen(directory);
    int separator = directoryLength > 0 && directory[directoryLength - 1] != '\\';

    if (directoryLength + separator + lstrlen(name) > MAX_PATH - 1)
        return 0;
    lstrcpy(path, directory);
    if (separator)
        lstrcat(path, "\\");
    lstrcat(path, name);
    return 1;
}

static int CurrentDirectory(char *directory)
{
    DWORD length = GetCurrentDirectory(MAX_PATH, directory);

    return length > 0 && length < MAX_PATH;
}

// The file pass: every entry of the current directory that matches the mask. A path too long
// to record whole is passed over.
void SearchFiles(HWND dialog, const char *mask)
{
    WIN32_FIND_DATA found;
    char directory[MAX_PATH];
    char path[MAX_PATH];
    HANDLE find;

    if (!CurrentDirectory(directory))
        return;
    find = FindFirstFile(mask, &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!SearchRunning)
            break;
        if (FormFullPath(path, directory, found.cFileName)) {
            lstrcpy(found.cFileName, path);
            SendMessage(dialog, WM_FILEFOUND, 0, (LPARAM)&found);
        }
    } while (FindNextFile(find, &found));
    FindClose(find);
}

// The directory pass: depth first into every subdirectory of the current directory. Links and
// mount points (reparse points) are not followed: one that leads back up would repeat the same
// matches until the paths overflow.
void SearchSubdirectories(HWND dialog, const char *mask)
{
    WIN32_FIND_DATA found;
    char directory[MAX_PATH];
    char path[MAX_PATH];
    HANDLE find;

    if (!CurrentDirectory(directory))
        return;
    find = FindFirstFile("*", &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!SearchRunning)
            break;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
            lstrcmp(found.cFileName, ".") == 0 || lstrcmp(found.cFileName, "..") == 0)
            continue;
        if (!FormFullPath(path, directory, found.cFileName) || !SetCurrentDirectory(path))
            continue;
        SearchFiles(dialog, mask);
        SearchSubdirectories(dialog, mask);
        SetCurrentDirectory("..");
    } while (FindNextFile(find, &found));
    FindClose(find);
    PumpMessages();
}

// The selected drives, from the last to the first; each is deselected once searched. After a
// stop the drives not yet searched stay selected.
static void SearchDrives(HWND dialog, const char *mask)
{
    HWND drives = GetDlgItem(dialog, IDC_DRIVES);
    int positions[MAX_DRIVES];
    char entry[64];
    char root[4];
    int count, i;

    count = (int)SendMessage(drives, LB_GETSELITEMS, MAX_DRIVES, (LPARAM)positions);
    for (i = count - 1; i >= 0; i--) {
        entry[0] = '\0';
        if (SendMessage(drives, LB_GETTEXTLEN, positions[i], 0) < (LRESULT)sizeof(entry))
            SendMessage(drives, LB_GETTEXT, positions[i], (LPARAM)entry);
        if (lstrlen(entry) > 2) {
            root[0] = entry[2];
            root[1] = ':';
            root[2] = '\\';
            root[3] = '\0';
            if (SetCurrentDirectory(root)) {
                SearchFiles(dialog, mask);
                SearchSubdirectories(dialog, mask);
            }
        }
        SendMessage(drives, LB_SETSEL, FALSE, positions[i]);
        if (!SearchRunning)
            break;
    }
}

// Fills the found list with one item per entry, in table order, and selects them all.
static void FillFoundList(HWND dialog)
{
    HWND files = GetDlgItem(dialog, IDC_FILES);
    DWORD i;

    SendMessage(files, LB_RESETCONTENT, 0, 0);
    for (i = 0; i < FoundTable.Count; i++)
        AddFoundItem(files, i);
    SendMessage(files, LB_SETHORIZONTALEXTENT, FoundTable.WidestExtent, 0);
    SelectAllFiles(dialog, 1);
}

// The mask is matched in each directory searched: it must not name a directory of its own, and
// must fit its buffer whole.
static int MaskIsPattern(HWND dialog, const char *mask)
{
    return GetWindowTextLength(GetDlgItem(dialog, IDC_FILEMASK)) < MAX_PATH && strpbrk(mask, "\\/:") == NULL;
}

// A directory text too long for its buffer would be cut into another directory's name.
static int EnterDirectory(HWND dialog, const char *directory)
{
    return directory[0] != '\0' && GetWindowTextLength(GetDlgItem(dialog, IDC_DIRECTORY)) < MAX_PATH &&
           SetCurrentDirectory(directory);
}

void RunSearch(HWND dialog)
{
    char directory[MAX_PATH];
    char mask[MAX_PATH];
    char saved[MAX_PATH];
    HWND files = GetDlgItem(dialog, IDC_FILES);

    GetDlgItemText(dialog, IDC_FILEMASK, mask, sizeof(mask));
    if (!MaskIsPattern(dialog, mask)) {
        ShowMessage("The file mask must be a file name pattern without a directory, such as *.EXE.",
                    MB_ICONEXCLAMATION | MB_OK);
        SetFocus(GetDlgItem(dialog, IDC_FILEMASK));
        SendDlgItemMessage(dialog, IDC_FILEMASK, EM_SETSEL, 0, -1);
        return;
    }

    EmptyFoundTable();
    SetDlgItemInt(dialog, IDC_FOUNDCOUNT, 0, FALSE);
    SendMessage(files, LB_RESETCONTENT, 0, 0);
    SendMessage(files, LB_SETHORIZONTALEXTENT, 0, 0);
    SelectAllFiles(dialog, 0);

    GetDlgItemText(dialog, IDC_DIRECTORY, directory, sizeof(directory));
    if (!CurrentDirectory(saved))
        saved[0] = '\0';

    if (SendDlgItemMessage(dialog, IDC_DRIVES, LB_GETSELCOUNT, 0, 0) > 0) {
        SearchDrives(dialog, mask);
    } else {
        if (!EnterDirectory(dialog, directory)) {
            ShowMessage("Invalid directory specified", MB_ICONEXCLAMATION | MB_OK);
            SetFocus(GetDlgItem(dialog, IDC_DIRECTORY));
            SendDlgItemMessage(dialog, IDC_DIRECTORY, EM_SETSEL, 0, -1);
            return;
        }
        SearchFiles(dialog, mask);
        if (IsDlgButtonChecked(dialog, IDC_SUBDIRS) == BST_CHECKED)
            SearchSubdirectories(dialog, mask);
    }

    if (saved[0] != '\0')
        SetCurrentDirectory(saved);

    if (FoundTable.Count == 0) {
        ShowMessage("No files found", MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    FillFoundList(dialog);
    SetFocus(GetDlgItem(dialog, IDC_ADDFILES));
}

// The end of a search reads "Ready...", unless files were left out because the table is full.
static void ShowSearchEnd(void)
{
    char format[128];
    char text[128];

    if (FoundTableFull && LoadString(ProgramInstance, IDS_TABLE_FULL, format, sizeof(format)) > 0) {
        wsprintf(text, format, (unsigned)MAX_FOUND);
        SetWindowText(StatusLine, text);
    } else {
        SetWindowText(StatusLine, ReadyText);
    }
}

// Start Search starts a search; pressed while one runs, it stops it. A press while a stopped
// search still unwinds is ignored, so that no second search runs inside the first.
void StartStopSearch(HWND dialog)
{
    HWND button = GetDlgItem(dialog, IDC_SEARCH);

    if (SearchRunning) {
        SetWindowText(button, StartSearchText);
        SearchRunning = 0;
    } else if (!SearchActive) {
        SetWindowText(StatusLine, SearchingText);
        SetWindowText(button, StopSearchText);
        SearchRunning = 1;
        SearchActive = 1;
        RunSearch(dialog);
        SearchActive = 0;
        ShowSearchEnd();
        SetWindowText(button, StartSearchText);
        SearchRunning = 0;
        LastHelpId = NO_HELP_ID;
    }
    UpdateDriveDependents(dialog);
}
