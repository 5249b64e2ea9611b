// Context help on the status line: every child of the main dialog is hooked to watch its hit
// tests and show the string with its own ID; over the dialog's surface "Ready..." shows.
#include "tavrik.h"
#include "statusbar.h"

// Puts the help text of a control on the status line, unless it shows already.
static void ShowControlHelp(HWND window)
{
    WORD id = LOWORD(GetDlgCtrlID(window));

    if (id == LastHelpId)
        return;
    LastHelpId = id;
    if (LoadString(ProgramInstance, id, HelpText, sizeof(HelpText)) == 0)
        wsprintf(HelpText, "Unable to load ParentNotify string #%u", (unsigned)id);
    SetWindowText(StatusLine, HelpText);
    ReadyShown = 0;
}

LRESULT CALLBACK HelpSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC saved = (WNDPROC)GetWindowLongPtr(window, GWLP_USERDATA);

    if (message == WM_NCHITTEST)
        ShowControlHelp(window);
    return CallWindowProc(saved, window, message, wParam, lParam);
}

// Hooks one descendant of the main dialog; windows without a positive control ID stay as they are.
BOOL CALLBACK InstallHelpSubclass(HWND window, LPARAM lParam)
{
    LONG_PTR procedure = GetWindowLongPtr(window, GWLP_WNDPROC);

    if (GetDlgCtrlID(window) > 0) {
        SetWindowLongPtr(window, GWLP_USERDATA, procedure);
        SetWindowLongPtr(window, GWLP_WNDPROC, (LONG_PTR)HelpSubclassProc);
    }
    return TRUE;
}

// The dialog's own rule: a hit test that lands on its client area shows "Ready..." once.
void ShowDialogHelp(HWND dialog, WPARAM wParam, LPARAM lParam)
{
    if (!ReadyShown && DefWindowProc(dialog, WM_NCHITTEST, wParam, lParam) == HTCLIENT) {
        SetWindowText(StatusLine, ReadyText);
        ReadyShown = 1;
        LastHelpId = NO_HELP_ID;
    }
}
