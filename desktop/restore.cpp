// Restore Desktop.
#include "tavrik.h"
#include "desktop.h"

// Not written yet: Restore Desktop restores nothing.
void RestoreDesktop(HWND mainWindow)
{
}
