// The search for applications in a directory or over whole drives.
#include "tavrik.h"
#include "search.h"

// Start Search: not written yet; the command leaves everything as it is.
void StartStopSearch(HWND dialog)
{
    UpdateDriveDependents(dialog);
}
