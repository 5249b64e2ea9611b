// The desktop save file and Save Desktop.
#include "tavrik.h"
#include "desktop.h"

// Not written yet: Save Desktop writes nothing.
void SaveDesktop(HWND mainWindow)
{
}
