// A small dialog with a drop-down combo box for the end-to-end test: it prints where the
// combo box is on the screen, and each choice the user makes in it.
#include <stdio.h>
#include <windows.h>

#include <vector>

enum { kCombo = 100 };

// An in-memory dialog template: caption, 8-point font and one combo box.
static std::vector<WORD> ComboTemplate()
{
    std::vector<WORD> t;
    auto add32 = [&](DWORD v) { t.push_back(LOWORD(v)); t.push_back(HIWORD(v)); };
    auto addText = [&](const char *s) { while (*s) t.push_back((WORD)*s++); t.push_back(0); };
    add32(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT);
    add32(0);
    t.push_back(1);
    t.push_back(10), t.push_back(10), t.push_back(160), t.push_back(90);
    t.push_back(0), t.push_back(0);
    addText("Combo Probe");
    t.push_back(8);
    addText("MS Sans Serif");
    if (t.size() % 2) t.push_back(0);  // items are DWORD-aligned
    add32(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
    add32(0);
    t.push_back(10), t.push_back(10), t.push_back(100), t.push_back(60);
    t.push_back(kCombo);
    t.push_back(0xFFFF), t.push_back(0x85);
    t.push_back(0);
    t.push_back(0);
    return t;
}

static INT_PTR CALLBACK ProbeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        HWND combo = GetDlgItem(dialog, kCombo);
        RECT rect;
        for (const char *colour : {"Red", "Green", "Blue", "Yellow"})
            SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)colour);
        GetWindowRect(combo, &rect);
        printf("combo %ld %ld %ld %ld\n", (long)rect.left, (long)rect.top, (long)rect.right, (long)rect.bottom);
        printf("item-height %ld\n", (long)SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
        fflush(stdout);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kCombo) {
            HWND combo = (HWND)lParam;
            char text[64] = "";
            int chosen = (int)SendMessage(combo, CB_GETCURSEL, 0, 0);
            if (chosen >= 0)
                SendMessage(combo, CB_GETLBTEXT, chosen, (LPARAM)text);
            if (HIWORD(wParam) == CBN_DROPDOWN)
                printf("dropdown\n");
            else if (HIWORD(wParam) == CBN_SELCHANGE)
                printf("selchange %d %s\n", chosen, text);
            else if (HIWORD(wParam) == CBN_CLOSEUP)
                printf("closeup %d %s\n", chosen, text);
            fflush(stdout);
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
        }
        return TRUE;
    }
    return FALSE;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    std::vector<WORD> dialog = ComboTemplate();
    INT_PTR result = DialogBoxIndirectParam(instance, (LPCDLGTEMPLATE)dialog.data(), NULL, ProbeProc, 0);
    printf("ended %d\n", (int)result);
    return 0;
}
