/* desktop.h: the desktop save file, saving and restoring. */
#ifndef TAVRIK_DESKTOP_H
#define TAVRIK_DESKTOP_H

#include <windows.h>

void SaveDesktop(HWND mainWindow);
void RestoreDesktop(HWND mainWindow);

#endif
