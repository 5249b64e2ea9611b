/* desktop.h: the desktop save file, saving and restoring. */
#ifndef TAVRIK_DESKTOP_H
#define TAVRIK_DESKTOP_H

#include <windows.h>
#include <commdlg.h>
#include <stdio.h>

#include "search.h"

#define MAX_RESTORE_GROUPS 500
#define LINE_SIZE 8192
#define LINE_READ_SIZE 1024   /* a line as read: at most 1023 characters and the NUL */

/* Settings of a group in the restore dialog */
#define RESTORE_COMMON 0
#define RESTORE_USER 1
#define RESTORE_SKIP 2
#define RESTORE_COMMON_ONLY 3 /* the command line's --common: a common group, or a failure */
#define RESTORE_END (-1)      /* the record after the last group */

typedef struct RestoreGroup {
    char Name[256];
    short ItemCount;
    short Setting;
} RestoreGroup;

/* A save file open for restoring, with the buffers of one restore. */
typedef struct RestoreFile {
    FILE *File;
    char *Line;
    RestoreGroup *Table;      /* the file's groups, then the end marker */
    char *Message;
    int Count;                /* groups in the table */
    int GroupsKnown;          /* GroupTable holds Program Manager's groups of the moment */
    HGLOBAL LineMemory, TableMemory, MessageMemory;
} RestoreFile;

extern const char NoGroupsText[];

void PrepareFileDialog(HWND owner, OPENFILENAME *dialog, char *fileName, int size);
void SaveDesktop(HWND mainWindow);
int SaveDesktopFile(const char *fileName);
void RestoreDesktop(HWND mainWindow);
int OpenRestoreFile(HWND mainWindow, const char *fileName, RestoreFile *restore);
void CloseRestoreFile(RestoreFile *restore);
int ParseGroupLine(const char *line, RestoreGroup *group);
int ParseItemLine(const char *line, AppEntry *entry);
/* The two passes over a save file opened in text mode, its header line read. */
int ListGroups(FILE *file, char *line, RestoreGroup *table);
int ReplayGroups(HWND mainWindow, FILE *file, char *line, const RestoreGroup *table, int count, char *message,
                 int askFirst);
INT_PTR CALLBACK RestoreGroupsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif
