/* progman.h: the program's copy of Program Manager's groups, the commands sent to it, adding. */
#ifndef TAVRIK_PROGMAN_H
#define TAVRIK_PROGMAN_H

#include <windows.h>

#include "dirarada.h"
#include "search.h"

#define MAX_GROUPS 500
#define GROUP_NAME_SIZE 256
#define GROUP_NAMES_SIZE 4096
#define COMMAND_SIZE 1024

typedef struct Groups {
    char Names[MAX_GROUPS][GROUP_NAME_SIZE];
    int Count;
} Groups;

extern Groups GroupTable;

char *GetProgmanText(const char *group, char *buffer, int size);
void FreeProgmanText(char *text, const char *buffer);
void RefreshGroups(HWND mainWindow);
void FillGroupCombo(HWND mainWindow);
short FindGroup(const char *name);
void StripCommonSuffix(char *name);
int IndexOfChar(const char *text, char ch);
char *CopyBounded(char *destination, const char *source, int count);

int ExecCreateGroup(HWND window, const char *groupName, char *command, int userGroup);
int ExecAddItem(const AppEntry *entry, char *command);
int UncarriedCharacter(const AppEntry *entry);
int ExecDeleteGroup(const char *groupName, char *command);
void DeleteChosenGroup(HWND mainWindow);

/* Adding applications to a group */
typedef struct AddItemRequest {
    DWORD Index;                        /* the entry in FoundTable, its position in the found list */
    char GroupName[GROUP_NAME_SIZE];    /* the run's group; on return the one the dialog showed last */
} AddItemRequest;

extern AppEntry ScratchEntry;           /* the entry that the add and details dialogs edit */

void AddFilesToGroup(HWND mainWindow);
INT_PTR ConfirmAndAddItem(HWND mainWindow, DWORD index, char *groupName, char *command);
INT_PTR CALLBACK ConfirmAddDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AddItemDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ItemDetailsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif
