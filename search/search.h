/* search.h: the application entries, the table of found applications, the search and the found list. */
#ifndef TAVRIK_SEARCH_H
#define TAVRIK_SEARCH_H

#include <windows.h>

/* The search sends this to the main dialog for each matching file; lParam is the find record,
 * whose file-name field holds the file's full path. */
#define WM_FILEFOUND (WM_APP + 1)

#define MAX_FOUND 3999
#define APP_TEXT_SIZE 260

/* One application: the icon to show and the nine properties of an AddItem command, in its order. */
typedef struct AppEntry {
    HICON Icon;
    char CommandLine[APP_TEXT_SIZE];
    char Name[APP_TEXT_SIZE];
    char IconPath[APP_TEXT_SIZE];
    DWORD IconIndex;
    DWORD XPos;
    DWORD YPos;
    char StartupDir[APP_TEXT_SIZE];
    DWORD HotKey;
    int Minimized;
} AppEntry;

typedef struct FoundApps {
    DWORD Count;
    AppEntry Entries[MAX_FOUND];
    WORD WidestExtent;   /* estimate of the found list's widest line, in pixels */
} FoundApps;

extern FoundApps FoundTable;
extern int FoundTableFull;   /* the last search found more files than the table holds */

void AddFoundEntry(HWND dialog, const WIN32_FIND_DATA *found);
void EmptyFoundTable(void);

/* The search */
void StartStopSearch(HWND dialog);
void RunSearch(HWND dialog);
void SearchFiles(HWND dialog, const char *mask);
void SearchSubdirectories(HWND dialog, const char *mask);

/* The found list and launching */
void AddFoundItem(HWND files, DWORD k);
void MeasureFoundItem(MEASUREITEMSTRUCT *measure);
void DrawFoundItem(const DRAWITEMSTRUCT *draw);
void FilesSelectionChanged(HWND dialog);
void ToggleSelectAll(HWND dialog);
void ToggleIconView(HWND dialog);
void LaunchSelected(HWND dialog);
void SelectAllFiles(HWND dialog, int select);
void ShowFoundSelection(HWND dialog);
char *WorkingDirectoryOf(const char *commandLine, char *directory);

#endif
