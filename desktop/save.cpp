// The desktop save file and Save Desktop: a header line, then each group's contents text as
// Program Manager gives it, written in text mode. A file that exists keeps its owner and mode.
#include "tavrik.h"
#include "progman.h"
#include "desktop.h"

#include <commdlg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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

/* How a save ended. */
#define SAVED 1
#define SAVE_SHOWN 0            /* a failure that has been shown; the file is as it was */
#define SAVE_NOT_WRITTEN (-1)   /* the writing failed; the file is as it was */
#define SAVE_NOT_OPENED (-2)    /* the file could not be opened; nothing was written */
#define SAVE_IN_PLACE (-3)      /* the file cannot be replaced: it is to be written in place */
#define SAVE_DAMAGED (-4)       /* the writing in place failed and nothing kept the old text */
#define SAVE_KEPT (-5)          /* the writing in place failed; the old text is in the temporary file */

/* The temporary file of a save: "~tavrik-save-<process id>.tmp" beside the file saved, so that
   one left behind by a save that was killed is known by its name and by its writer. */
#define TEMPORARY_PREFIX "~tavrik-save-"
#define TEMPORARY_SUFFIX ".tmp"

static int PathIn(const char *folder, const char *name, char *path)
{
    int length = lstrlen(folder);
    int separator = length > 0 && folder[length - 1] != '\\';

    if (length + separator + lstrlen(name) >= MAX_PATH)
        return 0;
    lstrcpy(path, folder);
    if (separator)
        lstrcat(path, "\\");
    lstrcat(path, name);
    return 1;
}

static int TemporaryNameFor(const char *folder, char *temporary)
{
    char name[64];

    wsprintf(name, TEMPORARY_PREFIX "%lu" TEMPORARY_SUFFIX, (unsigned long)GetCurrentProcessId());
    return PathIn(folder, name, temporary);
}

// The process id in the name of a save's temporary file; 0 for any other name.
static DWORD WriterOf(const char *name)
{
    int prefix = lstrlen(TEMPORARY_PREFIX);
    char *end;
    unsigned long id;

    if (strncmp(name, TEMPORARY_PREFIX, prefix) != 0 || name[prefix] < '0' || name[prefix] > '9')
        return 0;
    id = strtoul(name + prefix, &end, 10);
    return lstrcmp(end, TEMPORARY_SUFFIX) == 0 ? (DWORD)id : 0;
}

// Removes the temporary files that killed saves left in the folder: those whose writer has
// ended. A writer that still runs may be saving there now.
static void RemoveStaleTemporaries(const char *folder)
{
    WIN32_FIND_DATA found;
    HANDLE search, writer;
    char pattern[MAX_PATH], path[MAX_PATH];
    DWORD id;

    if (!PathIn(folder, TEMPORARY_PREFIX "*" TEMPORARY_SUFFIX, pattern))
        return;
    search = FindFirstFile(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        id = WriterOf(found.cFileName);
        if (id == 0 || id == GetCurrentProcessId() || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        writer = OpenProcess(SYNCHRONIZE, FALSE, id);
        if (writer != NULL) {
            CloseHandle(writer);
            continue;
        }
        if (GetLastError() == ERROR_INVALID_PARAMETER && PathIn(folder, found.cFileName, path))
            DeleteFile(path);
    } while (FindNextFile(search, &found));
    FindClose(search);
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
        return SAVE_SHOWN;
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
            return SAVE_SHOWN;
        }
        if (fputs(text, file) == EOF)
            written = 0;
        FreeProgmanText(text, contents);
    }
    GlobalUnlock(memory);
    GlobalFree(memory);
    if (!written || fflush(file) == EOF || ferror(file))
        return SAVE_NOT_WRITTEN;
    return SAVED;
}

// The desktop written into a file, created or emptied.
static int WriteDesktopFile(const char *path)
{
    FILE *file = fopen(path, "w");
    int result;

    if (file == NULL)
        return SAVE_NOT_OPENED;
    result = WriteDesktop(file);
    if (fclose(file) != 0 && result == SAVED)
        result = SAVE_NOT_WRITTEN;
    return result;
}

// Copies a file's bytes over another's, which keeps its owner and mode. SAVE_NOT_OPENED when
// the copy cannot be made at all.
static int CopyFileBytes(const char *from, const char *to)
{
    FILE *source, *copy;
    char block[4096];
    size_t count;
    int result = SAVED;

    source = fopen(from, "rb");
    if (source == NULL)
        return SAVE_NOT_WRITTEN;
    copy = fopen(to, "wb");
    if (copy == NULL) {
        fclose(source);
        return SAVE_NOT_OPENED;
    }
    while ((count = fread(block, 1, sizeof(block), source)) > 0) {
        if (fwrite(block, 1, count, copy) != count) {
            result = SAVE_NOT_WRITTEN;
            break;
        }
    }
    if (ferror(source))
        result = SAVE_NOT_WRITTEN;
    fclose(source);
    if (fclose(copy) != 0)
        result = SAVE_NOT_WRITTEN;
    return result;
}

// The file written whole beside its target and then put in its place, which takes the old
// file's owner and mode, so that a save that fails or is interrupted leaves the previous file as
// it was. SAVE_IN_PLACE when the folder takes no new file or the owner cannot be kept.
static int SaveByReplacing(const char *fileName, const char *temporary, int exists)
{
    int result = WriteDesktopFile(temporary);
    BOOL moved;

    if (result == SAVE_NOT_OPENED)
        return SAVE_IN_PLACE;
    if (result == SAVED) {
        if (exists) {
            // A file whose owner a new file could not have, or that no new file can take the
            // place of (a file mounted on its own), is written in place.
            moved = ReplaceFile(fileName, temporary, NULL, REPLACEFILE_WRITE_THROUGH, NULL, NULL);
            if (!moved && (GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_NOT_SAME_DEVICE ||
                           GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2))
                result = SAVE_IN_PLACE;
        } else {
            moved = MoveFileEx(temporary, fileName, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        }
        if (moved)
            return SAVED;
        if (result == SAVED)
            result = SAVE_NOT_WRITTEN;
    }
    DeleteFile(temporary);
    return result;
}

// The file written in place, for a device, a link, a file in a folder that takes no new file,
// or one whose owner a new file could not have. Where the folder allows, the old text is kept
// in the temporary file first and put back if the writing fails.
static int SaveInPlace(const char *fileName, const char *backup)
{
    int result;

    if (backup != NULL) {
        result = CopyFileBytes(fileName, backup);
        if (result == SAVE_NOT_OPENED) {
            backup = NULL;
        } else if (result != SAVED) {
            DeleteFile(backup);
            return SAVE_NOT_WRITTEN;
        }
    }
    result = WriteDesktopFile(fileName);
    if (result == SAVED || result == SAVE_NOT_OPENED) {
        if (backup != NULL)
            DeleteFile(backup);
        return result;
    }
    if (backup == NULL)
        return result == SAVE_SHOWN ? SAVE_SHOWN : SAVE_DAMAGED;
    if (CopyFileBytes(backup, fileName) != SAVED)
        return SAVE_KEPT;
    DeleteFile(backup);
    return result;
}

void SaveDesktop(HWND mainWindow)
{
    OPENFILENAME dialog;
    char fileName[MAX_PATH];
    char folder[MAX_PATH];
    char temporary[MAX_PATH];
    char message[COMMAND_SIZE];
    DWORD attributes;
    int exists, haveTemporary, result;

    RefreshGroups(mainWindow);
    if (GroupTable.Count == 0) {
        ShowMessage("There are no program groups defined in the Program Manager!", MB_ICONHAND | MB_OK);
        return;
    }
    PrepareFileDialog(mainWindow, &dialog, fileName, sizeof(fileName));
    if (!GetSaveFileName(&dialog))
        return;

    attributes = GetFileAttributes(fileName);
    exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        ShowMessage("The file could not be opened.", MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    FolderOf(fileName, folder);
    // A device is written in place, with nothing beside it: renaming over it would replace the
    // device. A link is written in place too, so that it stays a link to the file it names.
    haveTemporary = !(exists && (attributes & FILE_ATTRIBUTE_DEVICE)) && TemporaryNameFor(folder, temporary);
    result = SAVE_IN_PLACE;
    if (haveTemporary && !(exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)))
        result = SaveByReplacing(fileName, temporary, exists);
    if (result == SAVE_IN_PLACE)
        result = SaveInPlace(fileName, haveTemporary && exists ? temporary : NULL);
    if (result == SAVED && haveTemporary)
        RemoveStaleTemporaries(folder);

    switch (result) {
    case SAVE_NOT_OPENED:
        ShowMessage("The file could not be opened.", MB_ICONEXCLAMATION | MB_OK);
        break;
    case SAVE_NOT_WRITTEN:
        ShowMessage("The desktop could not be written to the file. The file was left as it was.",
                    MB_ICONEXCLAMATION | MB_OK);
        break;
    case SAVE_DAMAGED:
        ShowMessage("The desktop could not be written to the file.", MB_ICONEXCLAMATION | MB_OK);
        break;
    case SAVE_KEPT:
        wsprintf(message, "The desktop could not be written to the file. Its previous content is kept in %s.",
                 temporary);
        ShowMessage(message, MB_ICONEXCLAMATION | MB_OK);
        break;
    }
}
