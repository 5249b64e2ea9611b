/* tavrik.h: Tavrik's process-wide values and the helpers every part of the program shares. */
#ifndef TAVRIK_H
#define TAVRIK_H

#include <windows.h>

#include "resource.h"

/* Start-up and the message loop */
extern HWND MainDialog;          /* the modeless main dialog; NULL until it is made */
extern HINSTANCE ProgramInstance;
extern WORD IconWidth;           /* SM_CXICON */
extern WORD IconHeight;          /* SM_CYICON */
extern char HelpText[128];       /* the start text, then the help texts of the status line */

/* The main dialog */
extern WORD DialogBaseUnitX;     /* horizontal dialog base unit, in pixels */
extern int AddRunning;           /* 1 while an add started by Add Files runs */
extern int SearchRunning;        /* 1 while a search runs */
extern int ConfirmEach;          /* the add run's "Confirm each" choice */
extern int ShowIcons;            /* the found list shows icons */
extern int AllSelected;          /* the found list's select-all toggle */
extern int ReadyShown;           /* "Ready..." is on the status line */
extern WORD LastHelpId;          /* control whose help shows; 65535 = none */

void PumpMessages(void);
void CenterWindow(HWND window);

INT_PTR CALLBACK MainDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif
