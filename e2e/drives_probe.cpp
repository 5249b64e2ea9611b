// A small drive lister for the end-to-end tests: it prints each logical drive on a line of its
// own ("D:"), followed by those of the names given on the command line (blank-separated) that
// stand as files in the drive's root ("D: long.mark"), so that a test finds which letters the
// file systems it mounted got. The exit code is 0 when the drive strings could be read.
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    std::vector<std::string> names;
    char drives[26 * 4 + 1];
    const char *p = commandLine;
    DWORD length;

    while (*p != '\0') {
        while (*p == ' ')
            p++;
        const char *start = p;
        while (*p != '\0' && *p != ' ')
            p++;
        if (p > start)
            names.emplace_back(start, p - start);
    }
    length = GetLogicalDriveStrings(sizeof(drives), drives);
    if (length == 0 || length >= sizeof(drives)) {
        fprintf(stderr, "drives_probe: GetLogicalDriveStrings failed (error %lu)\n", (unsigned long)GetLastError());
        return 1;
    }
    for (const char *root = drives; *root != '\0'; root += strlen(root) + 1) {
        printf("%c:", root[0]);
        for (const std::string &name : names)
            if (GetFileAttributes((std::string(root) + name).c_str()) != INVALID_FILE_ATTRIBUTES)
                printf(" %s", name.c_str());
        printf("\n");
    }
    return 0;
}
