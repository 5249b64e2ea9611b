// Start-up, the message loop and PumpMessages.
#include "tavrik.h"
#include "statusbar.h"

#include <stdlib.h>

HWND MainDialog = NULL;
HINSTANCE ProgramInstance = NULL;
WORD IconWidth = 0;
WORD IconHeight = 0;
char HelpText[128];

WORD DialogBaseUnitX = 0;
int AddRunning = 0;
int SearchRunning = 0;
int ConfirmEach = 0;
int ShowIcons = 0;
int AllSelected = 0;
int ReadyShown = 0;
WORD LastHelpId = 65535;
int MainClosing = 0;

static MSG LoopMessage;

// Takes and handles, without waiting, what is pending for the main dialog and its
// children. A quit request found here is posted again, so that the main loop sees it.
void PumpMessages(void)
{
    MSG message;

    while (PeekMessage(&message, MainDialog, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage((int)message.wParam);
            return;
        }
        if (!IsDialogMessage(MainDialog, &message)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
}

// Start-up after the status bar classes exist: the main dialog, its status bar, the clock and
// the start text. FALSE ends the program.
BOOL CreateMainWindow(HINSTANCE instance)
{
    HWND clock;
    HICON icon;

    MainDialog = CreateDialogParam(instance, MAKEINTRESOURCE(IDD_MAIN), NULL, MainDlgProc, 0);
    if (MainDialog == NULL)
        return FALSE;

    icon = LoadIcon(instance, "SearchIcon");
    if (icon != NULL)
        SetClassLongPtr(MainDialog, GCLP_HICON, (LONG_PTR)icon);

    if (!InitStatusBar(MainDialog))
        return FALSE;
    StatusLine = AddStatusField(instance, IDC_STATUSTEXT, 100, 0, FALSE);
    clock = AddStatusField(instance, IDC_CLOCK, -13, -13, TRUE);
    StatusClock = clock;
    PlaceStatusBar(MainDialog);
    if (clock != NULL)
        SetTimer(MainDialog, 1, 1000, NULL);

    if (LoadString(instance, IDS_STARTHELP, HelpText, sizeof(HelpText)) == 0)
        return FALSE;
    SetWindowText(StatusLine, HelpText);
    ShowWindow(StatusLine, SW_SHOWNORMAL);
    return TRUE;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand)
{
    ProgramInstance = instance;
    // Arguments ask for the command line's work, done without a window.
    if (__argc > 1)
        return RunCommandLine(__argc, __argv);

    IconWidth = (WORD)GetSystemMetrics(SM_CXICON);
    IconHeight = (WORD)GetSystemMetrics(SM_CYICON);

    if (!RegisterStatusClasses(instance))
        return 0;
    if (!CreateMainWindow(instance))
        return 0;

    while (GetMessage(&LoopMessage, NULL, 0, 0) > 0) {
        if (!IsDialogMessage(MainDialog, &LoopMessage)) {
            TranslateMessage(&LoopMessage);
            DispatchMessage(&LoopMessage);
        }
    }

    DestroyWindow(MainDialog);
    return 0;
}
