// The command line for administrators: --save, --restore and --list work on Program Manager's
// groups without a window (and without a display), --help and --version inform. The work is
// Save Desktop's and Restore Desktop's own, its messages the same texts, on standard error.
// Exit status: 0 done, 1 the work failed, 2 a usage error.
#include "tavrik.h"
#include "progman.h"
#include "desktop.h"

#include <winver.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define EXIT_DONE 0
#define EXIT_FAILED 1
#define EXIT_USAGE 2

#define ACTION_NONE 0
#define ACTION_SAVE 1
#define ACTION_RESTORE 2
#define ACTION_LIST 3
#define ACTION_HELP 4
#define ACTION_VERSION 5
#define OPTION_COMMON 6
#define OPTION_PERSONAL 7
#define OPTION_GROUP 8

#define SETTING_DEFAULT (-1)    /* each group as the restore dialog first shows it */

static const struct {
    const char *Name;
    int Id;
    int TakesValue;
} Options[] = {
    {"--save", ACTION_SAVE, 1},       {"--restore", ACTION_RESTORE, 1}, {"--list", ACTION_LIST, 0},
    {"--help", ACTION_HELP, 0},       {"--version", ACTION_VERSION, 0}, {"--common", OPTION_COMMON, 0},
    {"--personal", OPTION_PERSONAL, 0}, {"--group", OPTION_GROUP, 1},
};
#define OPTION_COUNT ((int)(sizeof(Options) / sizeof(Options[0])))

typedef struct CommandLine {
    int Action;
    const char *FileName;
    int Setting;                /* RESTORE_COMMON_ONLY, RESTORE_USER or SETTING_DEFAULT */
    const char *RestoreOption;  /* the first option that only --restore takes, or NULL */
    char **Groups;              /* the names of --group, pointing into argv */
    int GroupCount;
} CommandLine;

static const char *const UsageLines[] = {
    "Usage: tavrik",
    "  or:  tavrik --save FILE",
    "  or:  tavrik --restore FILE [--common | --personal] [--group NAME]...",
    "  or:  tavrik --list",
    "Without options, open Tavrik's window. With one of the options below, save, restore",
    "or list the program groups of the desktop menu without a window or a display.",
    "",
    "      --save FILE      write every group with its items to the desktop save file",
    "                         FILE, as Save Desktop does",
    "      --restore FILE   restore the groups of the desktop save file FILE",
    "      --common         restore them as common groups, for every user (this needs",
    "                         the right to write the system's menu folders, as root has;",
    "                         without it the restore fails)",
    "      --personal       restore them as personal groups",
    "      --group NAME     restore only the group NAME; may be given more than once",
    "      --list           print the names of the groups, one a line, a common group's",
    "                         followed by \" (Common)\"",
    "      --help           display this help and exit",
    "      --version        output version information and exit",
    "",
    "Without --common or --personal, each group is restored as Restore Desktop first",
    "offers it: a group that is not on the desktop yet as a common group (a personal",
    "one when the common folders cannot be written), and a group that is there already",
    "not at all. With --common or --personal, a group of that kind that is there already",
    "is deleted first and made again from the file.",
    "",
    "Exit status is 0 if the work was done, 1 if it failed (a file that cannot be read",
    "or written, a damaged line, a desktop menu that cannot be opened or changed), and",
    "2 for a usage error.",
};

// The message of a usage error, with the argument it names when the format has a %s.
static int UsageError(const char *format, const char *argument)
{
    fputs("tavrik: ", stderr);
    fprintf(stderr, format, argument);
    fputs("\nTry 'tavrik --help' for more information.\n", stderr);
    return EXIT_USAGE;
}

// What was printed on standard output reached it; a write error is a failure.
static int FinishOutput(void)
{
    if (fflush(stdout) == EOF || ferror(stdout)) {
        fputs("tavrik: write error\n", stderr);
        return EXIT_FAILED;
    }
    return EXIT_DONE;
}

static int FindOption(const char *argument, int length)
{
    int k;

    for (k = 0; k < OPTION_COUNT; k++) {
        if (lstrlen(Options[k].Name) == length && strncmp(Options[k].Name, argument, length) == 0)
            return k;
    }
    return -1;
}

// Takes one option with its value into the command line; EXIT_USAGE after the message.
static int TakeOption(CommandLine *line, int option, char *value)
{
    int id = Options[option].Id;

    switch (id) {
    case ACTION_SAVE:
    case ACTION_RESTORE:
    case ACTION_LIST:
        if (line->Action != ACTION_NONE && line->Action != id)
            return UsageError("only one of --save, --restore and --list may be given", NULL);
        line->Action = id;
        line->FileName = value;
        return EXIT_DONE;
    case OPTION_COMMON:
    case OPTION_PERSONAL:
        if (line->Setting != SETTING_DEFAULT && line->Setting != (id == OPTION_COMMON ? RESTORE_COMMON_ONLY : RESTORE_USER))
            return UsageError("--common and --personal exclude each other", NULL);
        line->Setting = id == OPTION_COMMON ? RESTORE_COMMON_ONLY : RESTORE_USER;
        break;
    case OPTION_GROUP:
        line->Groups[line->GroupCount++] = value;
        break;
    }
    if (line->RestoreOption == NULL)
        line->RestoreOption = Options[option].Name;
    return EXIT_DONE;
}

// Reads the arguments, GNU style: "--option VALUE" or "--option=VALUE". --help and --version end
// the reading at once. EXIT_USAGE after the message for anything else.
static int ReadCommandLine(int argc, char **argv, CommandLine *line)
{
    char *argument, *value;
    int k, length, option, result;

    for (k = 1; k < argc; k++) {
        argument = argv[k];
        if (argument[0] != '-' || lstrcmp(argument, "-") == 0)
            return UsageError("extra operand '%s'", argument);
        length = IndexOfChar(argument, '=');
        option = FindOption(argument, length);
        if (option < 0)
            return UsageError(argument[1] == '-' ? "unrecognized option '%s'" : "invalid option '%s'", argument);
        value = NULL;
        if (argument[length] == '=') {
            if (!Options[option].TakesValue)
                return UsageError("option '%s' doesn't allow an argument", Options[option].Name);
            value = argument + length + 1;
        } else if (Options[option].TakesValue) {
            if (k + 1 >= argc)
                return UsageError("option '%s' requires an argument", Options[option].Name);
            value = argv[++k];
        }
        if (Options[option].Id == ACTION_HELP || Options[option].Id == ACTION_VERSION) {
            line->Action = Options[option].Id;
            return EXIT_DONE;
        }
        result = TakeOption(line, option, value);
        if (result != EXIT_DONE)
            return result;
    }
    if (line->RestoreOption != NULL && line->Action != ACTION_RESTORE)
        return UsageError("option '%s' goes only with --restore", line->RestoreOption);
    return EXIT_DONE;
}

static int ShowUsage(void)
{
    int k;

    for (k = 0; k < (int)(sizeof(UsageLines) / sizeof(UsageLines[0])); k++) {
        fputs(UsageLines[k], stdout);
        fputc('\n', stdout);
    }
    return FinishOutput();
}

// The version of the program's own version record, "3.3.0"; empty when it has none.
static void ReadProgramVersion(char *version)
{
    char path[MAX_PATH];
    DWORD handle = 0, size;
    HGLOBAL memory;
    void *block;
    VS_FIXEDFILEINFO *fixed;
    UINT length;

    version[0] = '\0';
    if (GetModuleFileName(ProgramInstance, path, sizeof(path)) == 0)
        return;
    size = GetFileVersionInfoSize(path, &handle);
    if (size == 0)
        return;
    memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (memory == NULL)
        return;
    block = GlobalLock(memory);
    if (block != NULL) {
        if (GetFileVersionInfo(path, handle, size, block) && VerQueryValue(block, "\\", (LPVOID *)&fixed, &length) &&
            length >= sizeof(VS_FIXEDFILEINFO))
            wsprintf(version, "%u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                     HIWORD(fixed->dwFileVersionLS));
        GlobalUnlock(memory);
    }
    GlobalFree(memory);
}

static int ShowVersion(void)
{
    char version[64];

    ReadProgramVersion(version);
    printf("tavrik %s\n", version[0] != '\0' ? version : "(no version record)");
    fputs("Copyright (C) 2026-2027 The Tavrik developers.\n"
          "License MIT: <https://opensource.org/license/mit>.\n"
          "This is free software: you are free to change and redistribute it.\n"
          "There is NO WARRANTY, to the extent permitted by law.\n",
          stdout);
    return FinishOutput();
}

// A file named on the command line as a full platform path, as the file dialogs give it.
static int FullPathOf(const char *argument, char *fileName)
{
    DWORD length = GetFullPathName(argument, MAX_PATH, fileName, NULL);

    if (length == 0 || length >= MAX_PATH) {
        ShowMessage("The file could not be opened.", MB_ICONEXCLAMATION | MB_OK);
        return 0;
    }
    return 1;
}

// How many groups Program Manager has: the lines of its group-names text; -1 when it gives none.
static int CountProgmanGroups(void)
{
    char buffer[GROUP_NAMES_SIZE];
    char *text;
    int count = 0, i;

    text = GetProgmanText(NULL, buffer, sizeof(buffer));
    if (text == NULL)
        return -1;
    for (i = 0; text[i] != '\0'; i++) {
        if (text[i] == '\n')
            count++;
    }
    FreeProgmanText(text, buffer);
    return count;
}

// The groups of GroupTable saved. A desktop of groups that the table leaves out (past the 500th,
// or of a name longer than 255 characters) is saved as the window saves it, but that is not the
// whole desktop: a failure, said on standard error.
static int SaveToFile(const char *argument)
{
    char fileName[MAX_PATH];
    char message[COMMAND_SIZE];
    int all;

    if (!FullPathOf(argument, fileName) || !RefreshGroups(NULL))
        return EXIT_FAILED;
    if (GroupTable.Count == 0) {
        ShowMessage(NoGroupsText, MB_ICONHAND | MB_OK);
        return EXIT_FAILED;
    }
    if (!SaveDesktopFile(fileName))
        return EXIT_FAILED;
    all = CountProgmanGroups();
    if (all > GroupTable.Count) {
        wsprintf(message, "The file holds %d of Program Manager's %d groups.", GroupTable.Count, all);
        ShowMessage(message, MB_ICONEXCLAMATION | MB_OK);
        return EXIT_FAILED;
    }
    return EXIT_DONE;
}

// A --group name names a group of the file with or without the common suffix, as --list shows it.
static int NamesGroup(const char *argument, const char *name)
{
    char stripped[GROUP_NAME_SIZE];

    if (lstrcmp(argument, name) == 0)
        return 1;
    if (lstrlen(argument) >= GROUP_NAME_SIZE)
        return 0;
    lstrcpy(stripped, argument);
    StripCommonSuffix(stripped);
    return lstrcmp(stripped, name) == 0;
}

static int IsChosen(const CommandLine *line, const char *name)
{
    int g;

    if (line->GroupCount == 0)
        return 1;
    for (g = 0; g < line->GroupCount; g++) {
        if (NamesGroup(line->Groups[g], name))
            return 1;
    }
    return 0;
}

// Every --group name is a group of the file; the first that is not is reported.
static int FileHasGroups(const CommandLine *line, const RestoreFile *restore)
{
    char message[COMMAND_SIZE];
    int g, k;

    for (g = 0; g < line->GroupCount; g++) {
        for (k = 0; k < restore->Count && !NamesGroup(line->Groups[g], restore->Table[k].Name); k++)
            ;
        if (k == restore->Count) {
            snprintf(message, sizeof(message), "The file you selected has no group \"%s\".", line->Groups[g]);
            ShowMessage(message, MB_ICONHAND | MB_OK);
            return 0;
        }
    }
    return 1;
}

// Restores the chosen groups with the setting given, or each as the choice dialog first shows it;
// a group of the kind given that exists is deleted first without a question. Nothing is sent
// when a --group names no group of the file.
static int RestoreFromFile(const CommandLine *line)
{
    char fileName[MAX_PATH];
    RestoreFile restore;
    RestoreGroup *group;
    int k, done, more;

    if (!FullPathOf(line->FileName, fileName) || !OpenRestoreFile(NULL, fileName, &restore))
        return EXIT_FAILED;
    if (!restore.GroupsKnown || !FileHasGroups(line, &restore)) {
        CloseRestoreFile(&restore);
        return EXIT_FAILED;
    }
    for (k = 0; k < restore.Count; k++) {
        group = &restore.Table[k];
        if (!IsChosen(line, group->Name))
            group->Setting = RESTORE_SKIP;
        else if (line->Setting != SETTING_DEFAULT)
            group->Setting = (short)line->Setting;
        else
            group->Setting = FindGroup(group->Name) >= 0 ? RESTORE_SKIP : RESTORE_COMMON;
    }
    // The restore dialog lists the first 500 groups only; a file with more is restored as far,
    // but that is not the whole file.
    more = restore.Count == MAX_RESTORE_GROUPS && fgets(restore.Line, LINE_READ_SIZE, restore.File) != NULL;
    done = ReplayGroups(NULL, restore.File, restore.Line, restore.Table, restore.Count, restore.Message, 0);
    CloseRestoreFile(&restore);
    if (done && more) {
        ShowMessage("The file holds more than 500 groups; only the first 500 were restored.", MB_ICONEXCLAMATION | MB_OK);
        return EXIT_FAILED;
    }
    return done ? EXIT_DONE : EXIT_FAILED;
}

// The group-names text, one group a line, with the line ends of the C library's text.
static int ListGroupNames(void)
{
    char buffer[GROUP_NAMES_SIZE];
    char *text;
    int i;

    text = GetProgmanText(NULL, buffer, sizeof(buffer));
    if (text == NULL) {
        ShowMessage("Could not get group names from Program Manager", MB_ICONEXCLAMATION | MB_OK);
        return EXIT_FAILED;
    }
    for (i = 0; text[i] != '\0'; i++) {
        if (!(text[i] == '\r' && text[i + 1] == '\n'))
            fputc(text[i], stdout);
    }
    FreeProgmanText(text, buffer);
    return FinishOutput();
}

// The work of --save, --restore or --list between connecting and disconnecting.
static int RunWork(const CommandLine *line)
{
    int result, attempts;

    LoadMainStrings();
    if (!ConnectToProgman()) {
        ShowMessage("Could not connect to Program Manager", MB_ICONHAND | MB_OK);
        return EXIT_FAILED;
    }
    switch (line->Action) {
    case ACTION_SAVE:
        result = SaveToFile(line->FileName);
        break;
    case ACTION_RESTORE:
        result = RestoreFromFile(line);
        break;
    default:
        result = ListGroupNames();
        break;
    }
    // As the window does on closing: a failed disconnect is tried again 100 ms later.
    for (attempts = 1; !DisconnectFromProgman() && attempts < MAX_CLOSE_ATTEMPTS; attempts++)
        Sleep(100);
    return result;
}

int RunCommandLine(int argc, char **argv)
{
    CommandLine line;
    int result;

    ZeroMemory(&line, sizeof(line));
    line.Setting = SETTING_DEFAULT;
    line.Groups = (char **)malloc(argc * sizeof(char *));
    if (line.Groups == NULL) {
        fputs("tavrik: Your memory must be failing you!\n", stderr);
        return EXIT_FAILED;
    }
    result = ReadCommandLine(argc, argv, &line);
    if (result == EXIT_DONE) {
        if (line.Action == ACTION_HELP) {
            result = ShowUsage();
        } else if (line.Action == ACTION_VERSION) {
            result = ShowVersion();
        } else {
            ConsoleMode = 1;
            result = RunWork(&line);
            ConsoleMode = 0;
        }
    }
    free(line.Groups);
    return result;
}
