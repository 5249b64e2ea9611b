// The program's copy of Program Manager's group names: the refresh, the combo box, the lookup,
// and the small text routines that the save-file reader shares.
#include "tavrik.h"
#include "progman.h"

#include <string.h>

Groups GroupTable;

static char GroupNamesText[GROUP_NAMES_SIZE];

/* The groups past the last slot that the user was last told of, so that the message comes once
   for each change and not at every refresh. */
static int UnlistedShownCount;
static char UnlistedShownFirst[GROUP_NAME_SIZE];

// Index of the first ch in text, or the length of the text when it has none.
int IndexOfChar(const char *text, char ch)
{
    int i;

    for (i = 0; text[i] != '\0' && text[i] != ch; i++)
        ;
    return i;
}

// Copies at most count characters and terminates; the destination holds count + 1.
char *CopyBounded(char *destination, const char *source, int count)
{
    int i;

    for (i = 0; i < count && source[i] != '\0'; i++)
        destination[i] = source[i];
    destination[i] = '\0';
    return destination;
}

// Removes the " (Common)" that Program Manager puts after a common group's name: the suffix and
// the one character before it.
void StripCommonSuffix(char *name)
{
    int length = lstrlen(name);
    int suffixLength = lstrlen(CommonText);

    if (suffixLength > 0 && length > suffixLength && lstrcmp(name + length - suffixLength, CommonText) == 0)
        name[length - suffixLength - 1] = '\0';
}

short FindGroup(const char *name)
{
    int i;

    for (i = 0; i < GroupTable.Count; i++) {
        if (lstrcmp(GroupTable.Names[i], name) == 0)
            return (short)i;
    }
    return -1;
}

// The group-names text (group NULL) or a group's contents text, whole whatever its length: in
// the caller's buffer when it fits, else in a block of the size that DIRARADA says the text needs
// (a buffer too small fails with ERROR_INSUFFICIENT_BUFFER; size 0 asks for the size). The text
// may grow between the two calls, so the request is repeated a few times. NULL when DIRARADA
// refuses; a block is released with FreeProgmanText.
char *GetProgmanText(const char *group, char *buffer, int size)
{
    char *block;
    int needed, tries, done;

    ZeroMemory(buffer, size);
    SetLastError(0);
    done = group == NULL ? ProgmanGetGroupNames(buffer, size) : ProgmanGetProgramNames(group, buffer, size);
    if (done) {
        buffer[size - 1] = '\0';
        return buffer;
    }
    for (tries = 0; tries < 4 && GetLastError() == ERROR_INSUFFICIENT_BUFFER; tries++) {
        needed = group == NULL ? ProgmanGetGroupNames(NULL, 0) : ProgmanGetProgramNames(group, NULL, 0);
        if (needed <= 0)
            return NULL;
        block = (char *)GlobalAlloc(GPTR, needed);
        if (block == NULL)
            return NULL;
        SetLastError(0);
        done = group == NULL ? ProgmanGetGroupNames(block, needed) : ProgmanGetProgramNames(group, block, needed);
        if (done) {
            block[needed - 1] = '\0';
            return block;
        }
        GlobalFree(block);
    }
    return NULL;
}

void FreeProgmanText(char *text, const char *buffer)
{
    if (text != NULL && text != buffer)
        GlobalFree(text);
}

// The length of a name once the common suffix is stripped from it, as StripCommonSuffix does.
static int StrippedLength(const char *name, int length)
{
    int suffixLength = lstrlen(CommonText);

    if (suffixLength > 0 && length > suffixLength && strncmp(name + length - suffixLength, CommonText, suffixLength) == 0)
        return length - suffixLength - 1;
    return length;
}

// Tells the user once of the groups that have no slot left: they cannot be chosen, deleted or
// saved here.
static void ReportUnlistedGroups(int unlisted, const char *first)
{
    char message[COMMAND_SIZE];

    if (unlisted == UnlistedShownCount && lstrcmp(first, UnlistedShownFirst) == 0)
        return;
    UnlistedShownCount = unlisted;
    lstrcpy(UnlistedShownFirst, first);
    if (unlisted == 0)
        return;
    if (unlisted == 1)
        wsprintf(message,
                 "Program Manager has %d groups; Tavrik lists only the first %d. The group \"%s\" is not listed: "
                 "it cannot be chosen, deleted or saved here.",
                 MAX_GROUPS + unlisted, MAX_GROUPS, first);
    else
        wsprintf(message,
                 "Program Manager has %d groups; Tavrik lists only the first %d. The %d groups from \"%s\" on are "
                 "not listed: they cannot be chosen, deleted or saved here.",
                 MAX_GROUPS + unlisted, MAX_GROUPS, unlisted, first);
    ShowMessage(message, MB_ICONEXCLAMATION | MB_OK);
}

// Parses the group-names text into a fresh table: one name a line, each line ending in CR LF.
// A line that is empty or too long for its slot once the common suffix is stripped is passed
// over: a cut name would name another group. Returns how many names found no slot, and the first
// of them.
static int ParseGroupNames(const char *text, Groups *table, char *firstUnlisted)
{
    int length = lstrlen(text);
    int position = 0, unlisted = 0;
    int lineLength, nameLength;

    table->Count = 0;
    firstUnlisted[0] = '\0';
    while (position < length) {
        lineLength = IndexOfChar(text + position, '\n');
        nameLength = lineLength;
        if (nameLength > 0 && text[position + nameLength - 1] == '\r')
            nameLength--;
        nameLength = StrippedLength(text + position, nameLength);
        if (nameLength > 0 && nameLength < GROUP_NAME_SIZE) {
            if (table->Count < MAX_GROUPS) {
                CopyBounded(table->Names[table->Count], text + position, nameLength);
                table->Count++;
            } else if (unlisted++ == 0) {
                CopyBounded(firstUnlisted, text + position, nameLength);
            }
        }
        position += lineLength + 1;
    }
    return unlisted;
}

void RefreshGroups(HWND mainWindow)
{
    char firstUnlisted[GROUP_NAME_SIZE];
    char *text;
    int unlisted;

    text = GetProgmanText(NULL, GroupNamesText, sizeof(GroupNamesText));
    if (text == NULL) {
        ShowMessage("Could not get group names from Program Manager", MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    unlisted = ParseGroupNames(text, &GroupTable, firstUnlisted);
    FreeProgmanText(text, GroupNamesText);
    ReportUnlistedGroups(unlisted, firstUnlisted);
}

// Shows the table in the main dialog's group combo box, with nothing selected.
void FillGroupCombo(HWND mainWindow)
{
    HWND combo = GetDlgItem(mainWindow, IDC_GROUP);
    int i;

    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    for (i = 0; i < GroupTable.Count; i++)
        SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)GroupTable.Names[i]);
    SendMessage(combo, CB_SETCURSEL, (WPARAM)-1, 0);
}
