// The desktop save file and Save Desktop: a header line, then each group's contents text as
// Program Manager gives it, written in text mode.
#include "tavrik.h"
#include "progman.h"
#include "desktop.h"

#include <commdlg.h>
#include <stdio.h>

#define CONTENTS_SIZE 8192

static const char FileFilter[] = "All Files (*.*)\0*.*\0";

void PrepareFileDialog(HWND owner, OPENFILENAME *dialog, char *fileName, int size)
{
    ZeroMemory(dialog, sizeof(*dialog));
    dialog->lStructSize = sizeof(*dialog);
    dialog->hwndOwner = owner;
    dialog->hInstance = ProgramInstance;
    dialog->lpstrFilter = FileFilter;
    dialog->nFilterIndex = 1;
    lstrcpy(fileName, "*.*");
    dialog->lpstrFile = fileName;
    dialog->nMaxFile = size;
}

// The folder part of a path, for a file written beside its target.
static void FolderOf(const char *path, char *folder)
{
    int i, last = -1;

    for (i = 0; path[i] != '\0'; i++) {
        if (path[i] == '\\')
            last = i;
    }
    if (last < 0)
        lstrcpy(folder, ".");
    else
        CopyBounded(folder, path, last == 2 && path[1] == ':' ? 3 : last);
}

// Writes the header and every group's block. 0 when a group's contents could not be had or
// the writing failed; each failure has been shown.
static int WriteDesktop(FILE *file)
{
    HGLOBAL memory;
    char *contents, *text;
    int written = 1, i;

    memory = GlobalAlloc(GMEM_MOVEABLE, CONTENTS_SIZE);
    contents = memory != NULL ? (char *)GlobalLock(memory) : NULL;
    if (contents == NULL) {
        if (memory != NULL)
            GlobalFree(memory);
        ShowMessage("Your memory must be failing you!", MB_ICONHAND | MB_OK);
        return 0;
    }
    if (fputs(SaveHeaderText, file) == EOF)
        written = 0;
    for (i = 0; written && i < GroupTable.Count; i++) {
        // A group's contents text of any length: in the work buffer, or in a block of its own.
        text = GetProgmanText(GroupTable.Names[i], contents, CONTENTS_SIZE);
        if (text == NULL) {
            ShowMessage("Could not get program names from Program Manager.", MB_ICONHAND | MB_OK);
            GlobalUnlock(memory);
            GlobalFree(memory);
            return 0;
        }
        if (fputs(text, file) == EOF)
            written = 0;
        FreeProgmanText(text, contents);
    }
    GlobalUnlock(memory);
    GlobalFree(memory);
    if (!written || fflush(file) == EOF || ferror(file))
        return -1;
    return 1;
}

// The file is written whole beside its target and then put in its place, so that a save that
// fails or is interrupted leaves the previous file as it was. A device (not a regular file) is
// written in place: renaming over it would replace the device.
void SaveDesktop(HWND mainWindow)
{
    OPENFILENAME dialog;
    char fileName[MAX_PATH];
    char folder[MAX_PATH];
    char temporary[MAX_PATH];
    DWORD attributes;
    const char *target;
    FILE *file;
    int result, closed;

    RefreshGroups(mainWindow);
    if (GroupTable.Count == 0) {
        ShowMessage("There are no program groups defined in the Program Manager!", MB_ICONHAND | MB_OK);
        return;
    }
    PrepareFileDialog(mainWindow, &dialog, fileName, sizeof(fileName));
    if (!GetSaveFileName(&dialog))
        return;

    attributes = GetFileAttributes(fileName);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        ShowMessage("The file could not be opened.", MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    target = fileName;
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DEVICE)) {
        FolderOf(fileName, folder);
        if (GetTempFileName(folder, "tvk", 0, temporary) == 0) {
            ShowMessage("The file could not be opened.", MB_ICONEXCLAMATION | MB_OK);
            return;
        }
        target = temporary;
    }
    file = fopen(target, "w");
    if (file == NULL) {
        if (target == temporary)
            DeleteFile(temporary);
        ShowMessage("The file could not be opened.", MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    result = WriteDesktop(file);
    closed = fclose(file) == 0;
    if (result > 0 && closed && target == temporary &&
        !MoveFileEx(temporary, fileName, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        closed = 0;
    if (result > 0 && !closed)
        result = -1;
    if (result <= 0 && target == temporary)
        DeleteFile(temporary);
    if (result < 0)
        ShowMessage(target == temporary ? "The desktop could not be written to the file. The file was left as it was."
                                        : "The desktop could not be written to the file.",
                    MB_ICONEXCLAMATION | MB_OK);
}
