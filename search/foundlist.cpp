// The owner-drawn list of found applications: item heights and drawing from the found table,
// the selection with its count and buttons, select all and none, the icon view, and launching.
#include "tavrik.h"
#include "search.h"
#include "progman.h"

#include <string.h>

static WORD TextItemHeight;

// Adds entry k as the list's next item, with k as its item data. The list keeps the entry's
// path as the item's text too: it draws nothing of it, but a screen reader reads it there.
void AddFoundItem(HWND files, DWORD k)
{
    LRESULT index = SendMessage(files, LB_ADDSTRING, 0, (LPARAM)FoundTable.Entries[k].CommandLine);

    if (index >= 0)
        SendMessage(files, LB_SETITEMDATA, (WPARAM)index, (LPARAM)k);
}

void MeasureFoundItem(MEASUREITEMSTRUCT *measure)
{
    TEXTMETRIC metrics;
    HDC dc;

    if (TextItemHeight == 0) {
        dc = GetDC(MainDialog);
        GetTextMetrics(dc, &metrics);
        ReleaseDC(MainDialog, dc);
        TextItemHeight = (WORD)metrics.tmAscent;
    }
    measure->itemHeight = ShowIcons ? IconHeight : TextItemHeight;
}

// Draws an item's path (after the icon's room in the icon view) and its icon; the focus
// rectangle is drawn by inverting.
void DrawFoundItem(const DRAWITEMSTRUCT *draw)
{
    const AppEntry *entry;
    COLORREF oldText = 0, oldBack = 0;
    int selected, left;
    RECT rect = draw->rcItem;

    if (draw->CtlType != ODT_LISTBOX)
        return;
    if ((draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) && draw->itemID != (UINT)-1 &&
        draw->itemData < FoundTable.Count) {
        selected = (draw->itemState & ODS_SELECTED) != 0;
        if (selected) {
            oldBack = SetBkColor(draw->hDC, GetSysColor(COLOR_HIGHLIGHT));
            oldText = SetTextColor(draw->hDC, GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        entry = &FoundTable.Entries[draw->itemData];
        left = rect.left + (ShowIcons ? IconWidth + 2 : 0);
        ExtTextOut(draw->hDC, left, rect.top, ETO_OPAQUE | ETO_CLIPPED, &rect, entry->CommandLine,
                   lstrlen(entry->CommandLine), NULL);
        if (ShowIcons && entry->Icon != NULL)
            DrawIcon(draw->hDC, rect.left, rect.top, entry->Icon);
        if (selected) {
            SetBkColor(draw->hDC, oldBack);
            SetTextColor(draw->hDC, oldText);
        }
        if (draw->itemState & ODS_FOCUS)
            DrawFocusRect(draw->hDC, &rect);
    } else if (draw->itemAction & ODA_FOCUS) {
        DrawFocusRect(draw->hDC, &rect);
    }
}

// Sets Add Files, Launch and the selected count from the number of selected items. A button
// about to be disabled hands the keyboard focus to the found list, so that the keyboard (Esc,
// Tab) keeps working.
static void ShowSelection(HWND dialog, int selectedCount)
{
    HWND focus = GetFocus();

    if ((focus == GetDlgItem(dialog, IDC_ADDFILES) && selectedCount == 0) ||
        (focus == GetDlgItem(dialog, IDC_LAUNCH) && selectedCount != 1))
        SendMessage(dialog, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(dialog, IDC_FILES), TRUE);
    EnableWindow(GetDlgItem(dialog, IDC_ADDFILES), selectedCount != 0);
    EnableWindow(GetDlgItem(dialog, IDC_LAUNCH), selectedCount == 1);
    SetDlgItemInt(dialog, IDC_SELCOUNT, selectedCount, FALSE);
}

static int SelectedCount(HWND dialog)
{
    LRESULT count = SendDlgItemMessage(dialog, IDC_FILES, LB_GETSELCOUNT, 0, 0);

    return count > 0 ? (int)count : 0;
}

// Add Files and Launch follow the found list's selection again, after an operation that
// enabled or disabled them for its own reasons.
void ShowFoundSelection(HWND dialog)
{
    ShowSelection(dialog, SelectedCount(dialog));
}

void SelectAllFiles(HWND dialog, int select)
{
    AllSelected = select;
    if (FoundTable.Count > 0)
        SendDlgItemMessage(dialog, IDC_FILES, LB_SELITEMRANGE, select, MAKELPARAM(0, FoundTable.Count - 1));
    ShowSelection(dialog, SelectedCount(dialog));
}

void FilesSelectionChanged(HWND dialog)
{
    int count = SelectedCount(dialog);

    if (count == 0) {
        SelectAllFiles(dialog, 0);
        return;
    }
    if ((DWORD)count == FoundTable.Count)
        AllSelected = 1;
    ShowSelection(dialog, count);
}

void ToggleSelectAll(HWND dialog)
{
    SelectAllFiles(dialog, !AllSelected);
}

// Items are measured as they are added, so a change of view rebuilds the list, keeping its
// selection and caret item.
void ToggleIconView(HWND dialog)
{
    HWND files = GetDlgItem(dialog, IDC_FILES);
    int viewIcons = IsDlgButtonChecked(dialog, IDC_VIEWICONS) == BST_CHECKED;
    int count, caret, i;
    HGLOBAL memory;
    int *positions;
    DWORD k;

    if (FoundTable.Count == 0) {
        ShowIcons = viewIcons;
        return;
    }
    count = SelectedCount(dialog);
    memory = GlobalAlloc(GMEM_MOVEABLE, (count > 0 ? count : 1) * sizeof(int));
    if (memory == NULL)
        return;
    positions = (int *)GlobalLock(memory);
    if (positions == NULL) {
        GlobalFree(memory);
        return;
    }
    count = (int)SendMessage(files, LB_GETSELITEMS, count, (LPARAM)positions);
    if (count < 0)
        count = 0;
    ShowIcons = viewIcons;
    caret = (int)SendMessage(files, LB_GETCARETINDEX, 0, 0);

    SendMessage(files, WM_SETREDRAW, FALSE, 0);
    SendMessage(files, LB_RESETCONTENT, 0, 0);
    for (k = 0; k < FoundTable.Count; k++)
        AddFoundItem(files, k);
    for (i = 0; i < count; i++)
        SendMessage(files, LB_SETSEL, TRUE, positions[i]);
    SendMessage(files, LB_SETCARETINDEX, caret, FALSE);
    SendMessage(files, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(files, NULL, TRUE);
    SetDlgItemInt(dialog, IDC_SELCOUNT, count, FALSE);

    GlobalUnlock(memory);
    GlobalFree(memory);
}

// The text before the command line's last backslash; without a backslash, empty (the program
// then starts in the current directory).
char *WorkingDirectoryOf(const char *commandLine, char *directory)
{
    int i, last = -1;

    for (i = 0; commandLine[i] != '\0' && i < MAX_PATH - 1; i++) {
        if (commandLine[i] == '\\')
            last = i;
    }
    CopyBounded(directory, commandLine, last);
    return directory;
}

// True when the text names an existing file, not a folder.
static int NamesExistingFile(const char *path)
{
    DWORD attributes = GetFileAttributes(path);

    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Starts the selected entry. A command line that names an existing file as a whole is that
// file, started by its name and quoted: the platform would otherwise take a shorter part of a
// path with spaces ("C:\Program" of "C:\Program Files\App\app.exe") for the program when
// such a file exists. An edited command line with arguments goes as it is.
void LaunchSelected(HWND dialog)
{
    char commandLine[APP_TEXT_SIZE + 2];
    char directory[MAX_PATH];
    const char *application = NULL;
    char *arguments = commandLine;
    const AppEntry *entry;
    STARTUPINFO startup;
    PROCESS_INFORMATION process;
    int position;

    if (SelectedCount(dialog) != 1 ||
        SendDlgItemMessage(dialog, IDC_FILES, LB_GETSELITEMS, 1, (LPARAM)&position) != 1 ||
        position < 0 || (DWORD)position >= FoundTable.Count) {
        MessageBeep(MB_OK);
        return;
    }
    entry = &FoundTable.Entries[position];
    WorkingDirectoryOf(entry->CommandLine, directory);
    if (NamesExistingFile(entry->CommandLine)) {
        // A name holding a quote cannot be quoted: the file is named alone, without a command line.
        application = entry->CommandLine;
        if (strchr(application, '"') == NULL)
            wsprintf(commandLine, "\"%s\"", application);
        else
            arguments = NULL;
    } else {
        lstrcpy(commandLine, entry->CommandLine);
    }

    ZeroMemory(&startup, sizeof(startup));
    startup.cb = sizeof(startup);
    if (!CreateProcess(application, arguments, NULL, NULL, FALSE, CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS, NULL,
                       directory[0] != '\0' ? directory : NULL, &startup, &process)) {
        ShowMessage("Failed to execute the selected application", MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}
