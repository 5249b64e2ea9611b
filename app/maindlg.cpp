// The main dialog's procedure: initialisation, closing and the routing of its messages.
#include "tavrik.h"
#include "statusbar.h"

static BOOL InitMainDialog(HWND dialog)
{
    HMENU systemMenu = GetSystemMenu(dialog, FALSE);

    EnableMenuItem(systemMenu, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(systemMenu, SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
    CenterWindow(dialog);
    return TRUE;
}

static void CloseMainDialog(HWND dialog)
{
    ShowWindow(dialog, SW_HIDE);
    PostQuitMessage(0);
}

static BOOL RouteCommand(HWND dialog, int id, int notification)
{
    switch (id) {
    case IDCANCEL:
        PostMessage(dialog, WM_CLOSE, 0, 0);
        return TRUE;
    }
    return FALSE;
}

// Moves a top-level window to the middle of the screen, keeping its size and z-order.
void CenterWindow(HWND window)
{
    RECT frame;
    int width, height, screenWidth, screenHeight;
    HDC dc;

    GetWindowRect(window, &frame);
    width = frame.right - frame.left;
    height = frame.bottom - frame.top;
    dc = GetDC(window);
    screenWidth = GetDeviceCaps(dc, HORZRES);
    screenHeight = GetDeviceCaps(dc, VERTRES);
    ReleaseDC(window, dc);
    SetWindowPos(window, NULL, screenWidth / 2 - width / 2, screenHeight / 2 - height / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
}

INT_PTR CALLBACK MainDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return InitMainDialog(dialog);
    case WM_CLOSE:
        CloseMainDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        return RouteCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_TIMER:
        TickClock();
        return TRUE;
    }
    return FALSE;
}
