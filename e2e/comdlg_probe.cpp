// A small program of the platform's kind for the file dialog's end-to-end test: it asks for a
// file with GetOpenFileName in the current directory and prints what came back, one a line:
// "start <folder>", then "ok <path> size=<bytes>" or "cancel <extended error>".
#include <commdlg.h>
#include <stdio.h>
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    char folder[MAX_PATH] = "";
    char file[MAX_PATH] = "";
    OPENFILENAME ofn = {};
    WIN32_FIND_DATA found;
    HANDLE find;

    GetCurrentDirectory(sizeof folder, folder);
    printf("start %s\n", folder);
    fflush(stdout);
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = "Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = "Probe Open";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileName(&ofn)) {
        printf("cancel %lu\n", (unsigned long)CommDlgExtendedError());
        return 1;
    }
    find = FindFirstFile(file, &found);
    if (find == INVALID_HANDLE_VALUE) {
        printf("ok %s missing\n", file);
        return 2;
    }
    FindClose(find);
    printf("ok %s size=%lu\n", file, (unsigned long)found.nFileSizeLow);
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    return 0;
}
