// The program's copy of Program Manager's group names: the refresh, the combo box, the lookup,
// and the small text routines that the save-file reader shares.
#include "tavrik.h"
#include "progman.h"

#include <string.h>

Groups GroupTable;

static char GroupNamesText[GROUP_NAMES_SIZE];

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

// Parses the group-names text into a fresh table: one name a line, each line ending in CR LF.
// A line that is empty or too long for its slot is passed over: a cut name would name another group.
static void ParseGroupNames(const char *text, Groups *table)
{
    int length = lstrlen(text);
    int position = 0;
    int lineLength, nameLength;

    table->Count = 0;
    while (position < length && table->Count < MAX_GROUPS) {
        lineLength = IndexOfChar(text + position, '\n');
        nameLength = lineLength;
        if (nameLength > 0 && text[position + nameLength - 1] == '\r')
            nameLength--;
        if (nameLength > 0 && nameLength < GROUP_NAME_SIZE) {
            CopyBounded(table->Names[table->Count], text + position, nameLength);
            StripCommonSuffix(table->Names[table->Count]);
            table->Count++;
        }
        position += lineLength + 1;
    }
}

void RefreshGroups(HWND mainWindow)
{
    memset(GroupNamesText, 0, sizeof(GroupNamesText));
    if (!ProgmanGetGroupNames(GroupNamesText, sizeof(GroupNamesText))) {
        ShowMessage("Could not get group names from Program Manager", MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    GroupNamesText[sizeof(GroupNamesText) - 1] = '\0';
    ParseGroupNames(GroupNamesText, &GroupTable);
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
