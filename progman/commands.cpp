// The commands sent to Program Manager (create group, add item, delete group) and the main
// dialog's Delete Group.
#include "tavrik.h"
#include "progman.h"

#include <stdarg.h>
#include <stdio.h>

// A text that a command carries may not hold a character of the command syntax: it would end
// the argument or the command early and make Program Manager do something else. Nor can it
// carry a tab or a line break. Gives the first such character, or 0.
static int UncarriedCharOf(const char *text)
{
    for (; *text != '\0'; text++) {
        switch (*text) {
        case '[': case ']': case '(': case ')': case ',': case '"': case '\t': case '\n': case '\r':
            return *text;
        }
    }
    return 0;
}

static int ValueAllowed(const char *text)
{
    return UncarriedCharOf(text) == 0;
}

// The first character of the entry's four texts that an add-item command cannot carry, or 0.
int UncarriedCharacter(const AppEntry *entry)
{
    const char *texts[4];
    int k, found;

    texts[0] = entry->CommandLine;
    texts[1] = entry->Name;
    texts[2] = entry->IconPath;
    texts[3] = entry->StartupDir;
    for (k = 0; k < 4; k++) {
        found = UncarriedCharOf(texts[k]);
        if (found != 0)
            return found;
    }
    return 0;
}

// Formats a command into the 1024-character buffer and sends it. A command that does not fit
// is refused with a message rather than sent cut.
static int SendCommand(char *command, const char *format, ...)
{
    va_list arguments;
    int length;

    va_start(arguments, format);
    length = vsnprintf(command, COMMAND_SIZE, format, arguments);
    va_end(arguments);
    if (length < 0 || length >= COMMAND_SIZE) {
        command[0] = '\0';
        ShowMessage("The command for Program Manager would be longer than 1023 characters. It was not sent.",
                    MB_ICONEXCLAMATION | MB_OK);
        return 0;
    }
    return ProgmanExecuteString(command, 0);
}

int ExecCreateGroup(HWND window, const char *groupName, char *command, int userGroup)
{
    int done = 0;

    if (ValueAllowed(groupName))
        done = SendCommand(command, userGroup ? "[CreateGroup(%s,0)]" : "[CreateGroup(%s)]", groupName);
    if (!done) {
        ShowStringMessage(IDS_GROUP_FAILED, MB_ICONEXCLAMATION | MB_OK);
        return 0;
    }
    BringWindowToTop(window);
    return 1;
}

// The icon index and the two positions are signed numbers (-1, -1 is "the next free place"), so
// they go as signed: a -5 restored from a save file stays -5 and not 4294967291.
int ExecAddItem(const AppEntry *entry, char *command)
{
    if (UncarriedCharacter(entry) != 0)
        return 0;
    return SendCommand(command, "[AddItem(%s,%s,%s,%d,%d,%d,%s,%u,%u)]", entry->CommandLine, entry->Name,
                       entry->IconPath, (int)entry->IconIndex, (int)entry->XPos, (int)entry->YPos,
                       entry->StartupDir, (unsigned)entry->HotKey, (unsigned)entry->Minimized);
}

// Deletes a group; a group that the plain command does not find is tried as a user group.
int ExecDeleteGroup(const char *groupName, char *command)
{
    if (!ValueAllowed(groupName))
        return 0;
    if (SendCommand(command, "[DeleteGroup(%s)]", groupName))
        return 1;
    return SendCommand(command, "[DeleteGroup(%s,0)]", groupName);
}

void DeleteChosenGroup(HWND mainWindow)
{
    char name[GROUP_NAME_SIZE];
    char format[128];
    char question[COMMAND_SIZE];
    char command[COMMAND_SIZE];
    HWND combo = GetDlgItem(mainWindow, IDC_GROUP);

    GetDlgItemText(mainWindow, IDC_GROUP, name, sizeof(name));
    if (name[0] == '\0') {
        ShowStringMessage(IDS_NEED_GROUP, MB_ICONEXCLAMATION | MB_OK);
        SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
        SetFocus(combo);
        return;
    }
    LoadString(ProgramInstance, IDS_CONFIRM_DELETE, format, sizeof(format));
    wsprintf(question, format, name);
    if (MessageBox(MainDialog, question, CaptionText, MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
        return;
    if (!ExecDeleteGroup(name, command))
        ShowStringMessage(IDS_GROUP_FAILED, MB_ICONEXCLAMATION | MB_OKCANCEL);
    BringWindowToTop(mainWindow);
    SetActiveWindow(mainWindow);
}
