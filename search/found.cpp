// The table of found applications and WM_FILEFOUND, through which the search appends to it.
#include "tavrik.h"
#include "search.h"

#include <shellapi.h>

#include <string.h>

FoundApps FoundTable;
int FoundTableFull;

// Appends the file named by the find record, with its first icon; a full table stops the search.
void AddFoundEntry(HWND dialog, const WIN32_FIND_DATA *found)
{
    AppEntry *entry;
    WORD width;

    if (FoundTable.Count >= MAX_FOUND) {
        FoundTableFull = 1;
        SearchRunning = 0;
        return;
    }
    entry = &FoundTable.Entries[FoundTable.Count];
    memset(entry, 0, sizeof(*entry));
    lstrcpyn(entry->CommandLine, found->cFileName, sizeof(entry->CommandLine));

    // ExtractIcon answers 1 for a file that is not a program, library or icon file.
    entry->Icon = ExtractIcon(ProgramInstance, entry->CommandLine, 0);
    if (entry->Icon == (HICON)1)
        entry->Icon = NULL;

    FoundTable.Count++;
    SetDlgItemInt(dialog, IDC_FOUNDCOUNT, FoundTable.Count, FALSE);

    // The icon width counts whether or not the list shows icons.
    width = (WORD)((WORD)lstrlen(entry->CommandLine) * DialogBaseUnitX + IconWidth + 2);
    if (width > FoundTable.WidestExtent)
        FoundTable.WidestExtent = width;
}

// Releases every entry's icon, then empties the table.
void EmptyFoundTable(void)
{
    DWORD i;

    for (i = 0; i < FoundTable.Count; i++) {
        if (FoundTable.Entries[i].Icon != NULL)
            DestroyIcon(FoundTable.Entries[i].Icon);
        FoundTable.Entries[i].Icon = NULL;
    }
    FoundTable.Count = 0;
    FoundTable.WidestExtent = 0;
    FoundTableFull = 0;
}
