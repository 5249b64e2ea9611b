// Restore Desktop: the groups of a desktop save file, each restored as a common or a personal
// group or not at all as the user chooses, with their items. The file is read twice: once to
// list and check its groups, once to replay the chosen ones.
#include "tavrik.h"
#include "progman.h"
#include "desktop.h"
#include "search.h"
#include "statusbar.h"

#include <errno.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

#define SETTING_WORD_WIDTH (8 * 13)   /* room for "Don't restore" at the row's right end */

static const int ReplayButtons[] = {IDC_SEARCH, IDC_ADDFILES, IDC_ABOUT, IDC_DELETEGROUP, IDC_SAVEDESKTOP,
                                    IDC_RESTOREDESKTOP, IDC_LAUNCH};

// A decimal number at the start of a field, blanks and a sign allowed; 0 when the value does
// not fit the range given (a number too long for any range among them).
static int ReadNumber(const char *field, long long low, long long high, long long *value)
{
    long long number;

    errno = 0;
    number = strtoll(field, NULL, 10);
    *value = number;
    return errno != ERANGE && number >= low && number <= high;
}

// Copies a field of the given length, without its first and last character when quoted; 0
// when it does not fit a text of 259 characters.
static int CopyField(char *destination, const char *field, int length, int quoted)
{
    if (quoted) {
        field++;
        length -= 2;
    }
    if (length > APP_TEXT_SIZE - 1)
        return 0;
    CopyBounded(destination, field, length);
    return 1;
}

// Name, item count: "name",anything,N[,...]. 0 for a line that has not three fields, a name
// longer than 255 characters or a count beyond 32767; such a line is never cut to fit.
int ParseGroupLine(const char *line, RestoreGroup *group)
{
    int firstComma = IndexOfChar(line, ',');
    int secondComma;
    long long count;

    group->Name[0] = '\0';
    group->ItemCount = 0;
    if (line[firstComma] != ',' || firstComma - 2 > (int)sizeof(group->Name) - 1)
        return 0;
    CopyBounded(group->Name, line + 1, firstComma - 2);
    StripCommonSuffix(group->Name);
    secondComma = IndexOfChar(line + firstComma + 1, ',');
    if (line[firstComma + 1 + secondComma] != ',')
        return 0;
    if (!ReadNumber(line + firstComma + 1 + secondComma + 1, -32768, 32767, &count))
        return 0;
    group->ItemCount = (short)count;
    return 1;
}

// The ranges of the five numbers of an item line. A position or an icon index is any 32-bit
// value, written signed or, as older files may hold it, unsigned; the hot key is unsigned; the
// minimized flag is 0 or 1.
static const struct {
    long long low, high;
} ItemNumberRanges[5] = {
    {-2147483647LL - 1, 4294967295LL},
    {-2147483647LL - 1, 4294967295LL},
    {-2147483647LL - 1, 4294967295LL},
    {0, 4294967295LL},
    {0, 1},
};

// The nine fields of an item line. 0 for a line with fewer fields, a text longer than 259
// characters, or a number out of its field's range: a number is never cut to fit.
int ParseItemLine(const char *line, AppEntry *entry)
{
    static const struct {
        size_t offset;
        int quoted;
    } Texts[] = {
        {offsetof(AppEntry, Name), 1},
        {offsetof(AppEntry, CommandLine), 1},
        {offsetof(AppEntry, StartupDir), 0},
        {offsetof(AppEntry, IconPath), 0},
    };
    long long numbers[5];
    int position = 0, length, k;

    for (k = 0; k < 4; k++) {
        length = IndexOfChar(line + position, ',');
        if (line[position + length] != ',' ||
            !CopyField((char *)entry + Texts[k].offset, line + position, length, Texts[k].quoted))
            return 0;
        position += length + 1;
    }
    for (k = 0; k < 5; k++) {
        length = IndexOfChar(line + position, ',');
        if (k < 4 && line[position + length] != ',')
            return 0;
        if (!ReadNumber(line + position, ItemNumberRanges[k].low, ItemNumberRanges[k].high, &numbers[k]))
            return 0;
        position += length + 1;
    }
    entry->XPos = (DWORD)numbers[0];
    entry->YPos = (DWORD)numbers[1];
    entry->IconIndex = (DWORD)numbers[2];
    entry->HotKey = (DWORD)numbers[3];
    entry->Minimized = (int)numbers[4];
    return 1;
}

// Reads one line, its end kept; 0 at the end of the file or on a failure, -1 for a line longer
// than a line may be (it would be read as two).
static int ReadLine(FILE *file, char *line)
{
    int length;

    if (fgets(line, LINE_READ_SIZE, file) == NULL)
        return 0;
    length = lstrlen(line);
    if (length == LINE_READ_SIZE - 1 && line[length - 1] != '\n' && !feof(file))
        return -1;
    return 1;
}

static void RefuseFile(int lineNumber)
{
    char message[128];

    wsprintf(message, "The file you selected cannot be restored: line %d is damaged.", lineNumber);
    ShowMessage(message, MB_ICONHAND | MB_OK);
}

// The first pass, after the header: the groups of the file, at most 500, each line checked.
// Returns the number of groups, or minus the number of the first damaged line.
int ListGroups(FILE *file, char *line, RestoreGroup *table)
{
    AppEntry item;
    int lineNumber = 1;
    int count = 0, read, j;

    while (count < MAX_RESTORE_GROUPS) {
        read = ReadLine(file, line);
        if (read == 0)
            break;
        lineNumber++;
        if (read < 0 || !ParseGroupLine(line, &table[count]))
            return -lineNumber;
        for (j = 0; j < table[count].ItemCount; j++) {
            read = ReadLine(file, line);
            lineNumber++;
            if (read <= 0 || !ParseItemLine(line, &item))
                return -lineNumber;
        }
        count++;
    }
    table[count].Setting = RESTORE_END;
    return count;
}

static void EnableReplayButtons(HWND mainWindow, BOOL enable)
{
    size_t k;

    for (k = 0; k < sizeof(ReplayButtons) / sizeof(ReplayButtons[0]); k++)
        EnableWindow(GetDlgItem(mainWindow, ReplayButtons[k]), enable);
}

// Says which items and groups a refused item leaves out: the group's items from the refused one
// on, and the groups chosen after it.
static void ReportRefusedItem(const RestoreGroup *table, int count, int k, int j, const AppEntry *item,
                              char *message)
{
    int m, later = 0;
    int length;

    for (m = k + 1; m < count && table[m].Setting != RESTORE_END; m++) {
        if (table[m].Setting != RESTORE_SKIP)
            later++;
    }
    length = wsprintf(message,
                      "Could not add program.\n\nThe group \"%s\" was restored without %d of its %d items, from "
                      "\"%s\" on.",
                      table[k].Name, table[k].ItemCount - j, table[k].ItemCount,
                      item->Name[0] != '\0' ? item->Name : item->CommandLine);
    if (later == 1)
        lstrcpy(message + length, " The group chosen after it was not restored.");
    else if (later > 1)
        wsprintf(message + length, " The %d groups chosen after it were not restored.", later);
    ShowMessage(message, MB_ICONEXCLAMATION | MB_OK);
}

// The replay takes no input; its progress is painted on the status line at once.
static void ShowRestoreProgress(const char *format, const RestoreGroup *group, int done)
{
    char name[41];
    char text[128];

    lstrcpyn(name, group->Name, sizeof(name));
    wsprintf(text, format, name, done, (int)group->ItemCount);
    SetWindowText(StatusLine, text);
    UpdateWindow(StatusLine);
}

// The second pass: each chosen group made (after the offer to delete one of the same name) and
// its items added. It ends at the first group or item that Program Manager refuses, and says
// what was left out.
void ReplayGroups(HWND mainWindow, FILE *file, char *line, const RestoreGroup *table, int count, char *message)
{
    AppEntry item;
    char progress[64];
    int k, j, failed = 0;

    LoadString(ProgramInstance, IDS_RESTORING, progress, sizeof(progress));
    rewind(file);
    ReadLine(file, line);
    for (k = 0; k < count && table[k].Setting != RESTORE_END && !failed; k++) {
        ReadLine(file, line);
        if (table[k].Setting != RESTORE_SKIP) {
            if (FindGroup(table[k].Name) >= 0) {
                wsprintf(message, "The group %s already exists. Do you want to delete it first ?", table[k].Name);
                if (ShowMessage(message, MB_ICONQUESTION | MB_YESNO) == IDYES)
                    ExecDeleteGroup(table[k].Name, message);
            }
            if (!ExecCreateGroup(mainWindow, table[k].Name, message, table[k].Setting == RESTORE_USER)) {
                ShowMessage("Could not create group.", MB_ICONEXCLAMATION | MB_OK);
                return;
            }
            ShowRestoreProgress(progress, &table[k], 0);
        }
        for (j = 0; j < table[k].ItemCount && !failed; j++) {
            ReadLine(file, line);
            if (table[k].Setting == RESTORE_SKIP)
                continue;
            ZeroMemory(&item, sizeof(item));
            ParseItemLine(line, &item);
            if (!ExecAddItem(&item, message)) {
                ReportRefusedItem(table, count, k, j, &item, message);
                failed = 1;
            } else {
                ShowRestoreProgress(progress, &table[k], j + 1);
            }
        }
    }
}

static void *TakeMemory(HGLOBAL *memory, SIZE_T size)
{
    void *block;

    *memory = GlobalAlloc(GHND, size);
    if (*memory == NULL)
        return NULL;
    block = GlobalLock(*memory);
    if (block == NULL) {
        GlobalFree(*memory);
        *memory = NULL;
    }
    return block;
}

static void ReleaseMemory(HGLOBAL memory)
{
    if (memory != NULL) {
        GlobalUnlock(memory);
        GlobalFree(memory);
    }
}

void RestoreDesktop(HWND mainWindow)
{
    OPENFILENAME dialog;
    char fileName[MAX_PATH];
    HGLOBAL lineMemory = NULL, tableMemory = NULL, messageMemory = NULL;
    char *line, *message;
    RestoreGroup *table;
    FILE *file;
    int count;

    PrepareFileDialog(mainWindow, &dialog, fileName, sizeof(fileName));
    if (!GetOpenFileName(&dialog))
        return;
    file = fopen(fileName, "r");
    if (file == NULL) {
        ShowMessage("The file could not be opened.", MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    line = (char *)TakeMemory(&lineMemory, LINE_SIZE);
    table = line != NULL ? (RestoreGroup *)TakeMemory(&tableMemory, (MAX_RESTORE_GROUPS + 1) * sizeof(RestoreGroup)) : NULL;
    message = table != NULL ? (char *)TakeMemory(&messageMemory, COMMAND_SIZE) : NULL;
    if (message == NULL) {
        ShowMessage("Your memory must be failing you!", MB_ICONHAND | MB_OK);
    } else if (ReadLine(file, line) <= 0 || lstrcmp(line, SaveHeaderText) != 0) {
        // A file without even a header line was not saved by Tavrik either.
        ShowMessage("The file you selected was not saved by Tavrik!", MB_ICONHAND | MB_OK);
    } else {
        RefreshGroups(mainWindow);
        count = ListGroups(file, line, table);
        if (count < 0) {
            RefuseFile(-count);
        } else {
            if (DialogBoxParam(ProgramInstance, MAKEINTRESOURCE(IDD_RESTOREGROUPS), mainWindow, RestoreGroupsDlgProc,
                               (LPARAM)table) == 1) {
                EnableReplayButtons(mainWindow, FALSE);
                // The closed dialog's place and the greyed buttons show before the replay.
                UpdateWindow(mainWindow);
                ReplayGroups(mainWindow, file, line, table, count, message);
                SetWindowText(StatusLine, ReadyText);
                LastHelpId = NO_HELP_ID;
            }
            EnableReplayButtons(mainWindow, TRUE);
            ShowFoundSelection(mainWindow);
            RefreshGroups(mainWindow);
            BringWindowToTop(mainWindow);
        }
    }
    ReleaseMemory(messageMemory);
    ReleaseMemory(tableMemory);
    ReleaseMemory(lineMemory);
    fclose(file);
}

/* The choice dialog: one row per group of the file, its setting changed by a double click, or by
 * Space or Enter on the focused row. */

static int RestoreRowCount(const RestoreGroup *table)
{
    int count = 0;

    while (table != NULL && table[count].Setting != RESTORE_END)
        count++;
    return count;
}

static void InitRestoreGroups(HWND dialog, RestoreGroup *table)
{
    HWND list = GetDlgItem(dialog, IDC_GROUP);
    int k;

    SetWindowLongPtr(list, GWLP_USERDATA, (LONG_PTR)table);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (k = 0; table[k].Setting != RESTORE_END; k++) {
        SendMessage(list, LB_ADDSTRING, 0, (LPARAM)&table[k]);
        table[k].Setting = FindGroup(table[k].Name) >= 0 ? RESTORE_SKIP : RESTORE_COMMON;
    }
}

// Row k shows record k: the rows' item data and the list's sort style play no part.
static void DrawRestoreRow(const DRAWITEMSTRUCT *draw)
{
    const RestoreGroup *table = (const RestoreGroup *)GetWindowLongPtr(draw->hwndItem, GWLP_USERDATA);
    const RestoreGroup *group;
    const char *word;
    RECT rect = draw->rcItem;
    RECT wordRect;

    if (draw->CtlType != ODT_LISTBOX)
        return;
    if ((draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) && table != NULL &&
        draw->itemID < (UINT)RestoreRowCount(table)) {
        group = &table[draw->itemID];
        ExtTextOut(draw->hDC, rect.left, rect.top, ETO_OPAQUE | ETO_CLIPPED, &rect, group->Name,
                   lstrlen(group->Name), NULL);
        word = group->Setting == RESTORE_COMMON ? "Common" : group->Setting == RESTORE_USER ? "User" : "Don't restore";
        wordRect = rect;
        wordRect.left = rect.right - SETTING_WORD_WIDTH;
        ExtTextOut(draw->hDC, wordRect.left, rect.top, ETO_OPAQUE | ETO_CLIPPED, &wordRect, word, lstrlen(word), NULL);
        if (draw->itemState & ODS_FOCUS)
            DrawFocusRect(draw->hDC, &rect);
    } else if (draw->itemAction & ODA_FOCUS) {
        DrawFocusRect(draw->hDC, &rect);
    }
}

static void ToggleRestoreSetting(HWND list)
{
    RestoreGroup *table = (RestoreGroup *)GetWindowLongPtr(list, GWLP_USERDATA);
    int row = (int)SendMessage(list, LB_GETCARETINDEX, 0, 0);

    if (table == NULL || row < 0 || row >= RestoreRowCount(table))
        return;
    table[row].Setting = (short)((table[row].Setting + 1) % 3);
    InvalidateRect(list, NULL, FALSE);
}

INT_PTR CALLBACK RestoreGroupsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    TEXTMETRIC metrics;
    HDC dc;

    switch (message) {
    case WM_MEASUREITEM:
        if (wParam != IDC_GROUP)
            return FALSE;
        dc = GetDC(dialog);
        GetTextMetrics(dc, &metrics);
        ReleaseDC(dialog, dc);
        ((MEASUREITEMSTRUCT *)lParam)->itemHeight = metrics.tmAscent;
        return TRUE;
    case WM_INITDIALOG:
        InitRestoreGroups(dialog, (RestoreGroup *)lParam);
        return TRUE;
    case WM_DRAWITEM:
        if (wParam != IDC_GROUP)
            return FALSE;
        DrawRestoreRow((const DRAWITEMSTRUCT *)lParam);
        return TRUE;
    case WM_VKEYTOITEM:
        if (LOWORD(wParam) != VK_SPACE)
            return FALSE;
        ToggleRestoreSetting((HWND)lParam);
        return -2;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_GROUP:
            if (HIWORD(wParam) != LBN_DBLCLK)
                return FALSE;
            ToggleRestoreSetting((HWND)lParam);
            return TRUE;
        case IDOK:
            // Enter on a row of the list changes it; Restore itself ends the dialog.
            if (GetFocus() == GetDlgItem(dialog, IDC_GROUP) && SendMessage(GetFocus(), LB_GETCOUNT, 0, 0) > 0) {
                ToggleRestoreSetting(GetFocus());
                return TRUE;
            }
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 2);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
