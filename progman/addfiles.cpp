// Adding the selected applications to a group.
#include "tavrik.h"
#include "progman.h"

// Not written yet: Add Files adds nothing.
void AddFilesToGroup(HWND mainWindow)
{
}
