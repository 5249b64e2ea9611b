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

void RefreshGroups(HWND mainWindow);
void FillGroupCombo(HWND mainWindow);
short FindGroup(const char *name);
void StripCommonSuffix(char *name);
int IndexOfChar(const char *text, char ch);
char *CopyBounded(char *destination, const char *source, int count);

int ExecCreateGroup(HWND window, const char *groupName, char *command, int userGroup);
int ExecAddItem(const AppEntry *entry, char *command);
int ExecDeleteGroup(const char *groupName, char *command);
void DeleteChosenGroup(HWND mainWindow);

/* Adding applications to a group */
void AddFilesToGroup(HWND mainWindow);

#endif
