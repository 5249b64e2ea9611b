// A small program of the platform's kind for the end-to-end input test: a frameless window
// with one child; it prints the messages that the pointer and the keyboard bring, one a line.
// The key w starts a busy loop that looks for messages between pieces of work, as a long search
// does, until a click comes.
#include <stdio.h>
#include <windows.h>

static HWND Child;
static void BusyUntilClick(void);

static const char *WindowName(HWND window) { return window == Child ? "child" : "top"; }

static LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        printf("WM_LBUTTONDOWN %s %d %d\n", WindowName(window), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        SetFocus(window);
        break;
    case WM_LBUTTONUP:
        printf("WM_LBUTTONUP %s %d %d\n", WindowName(window), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    case WM_KEYDOWN:
        printf("WM_KEYDOWN %s 0x%02X\n", WindowName(window), (unsigned)wParam);
        break;
    case WM_SYSKEYDOWN:
        printf("WM_SYSKEYDOWN %s 0x%02X\n", WindowName(window), (unsigned)wParam);
        break;
    case WM_SETFOCUS:
        printf("WM_SETFOCUS %s\n", WindowName(window));
        break;
    case WM_ACTIVATE:
        printf("WM_ACTIVATE %s %u\n", WindowName(window), (unsigned)LOWORD(wParam));
        break;
    case WM_CHAR:
        if (wParam >= 0x80)
            printf("WM_CHAR %s 0x%02X\n", WindowName(window), (unsigned)wParam);
        else
            printf("WM_CHAR %s %c\n", WindowName(window), (char)wParam);
        if (wParam == 'q')
            PostQuitMessage(0);
        if (wParam == 'w')
            BusyUntilClick();
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        EndPaint(window, &paint);
        (void)dc;
        return 0;
    }
    }
    fflush(stdout);
    return DefWindowProc(window, message, wParam, lParam);
}

/* Works in small pieces, PeekMessage between them, until a click is taken; the messages are
   dispatched as they come, so a click prints its own line first. */
static void BusyUntilClick(void)
{
    MSG message;
    unsigned long peeks = 0;
    volatile unsigned long sum = 0;
    int clicked = 0;
    DWORD start = GetTickCount();

    printf("busy\n");
    fflush(stdout);
    while (!clicked && GetTickCount() - start < 20000) {
        for (int i = 0; i < 2000; ++i)
            sum += i;
        ++peeks;
        while (PeekMessage(&message, NULL, 0, 0, PM_REMOVE)) {
            if (message.message == WM_LBUTTONDOWN)
                clicked = 1;
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    printf(clicked ? "busy: a click taken after %lu looks\n" : "busy: no click in %lu looks\n", peeks);
    fflush(stdout);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    WNDCLASS wc = {};
    MSG message;
    HWND top;

    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = "InputProbe";
    if (!RegisterClass(&wc))
        return 1;
    top = CreateWindowEx(0, "InputProbe", "Input Probe", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, NULL, NULL,
                         instance, NULL);
    Child = CreateWindowEx(0, "InputProbe", "child", WS_CHILD | WS_VISIBLE | WS_BORDER, 40, 50, 120, 80, top,
                           (HMENU)7, instance, NULL);
    if (!top || !Child)
        return 1;
    printf("ready\n");
    fflush(stdout);
    while (GetMessage(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    printf("quit\n");
    return 0;
}
