// The owner-drawn list of found applications, its selection and launching.
// Not written yet: the list's requests and commands leave everything as it is.
#include "tavrik.h"
#include "search.h"

void MeasureFoundItem(MEASUREITEMSTRUCT *measure)
{
}

void DrawFoundItem(const DRAWITEMSTRUCT *draw)
{
}

void FilesSelectionChanged(HWND dialog)
{
}

void ToggleSelectAll(HWND dialog)
{
}

void ToggleIconView(HWND dialog)
{
}

void LaunchSelected(HWND dialog)
{
}
