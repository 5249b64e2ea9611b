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
extern int MainClosing;          /* the main dialog is closing: long operations end at their next step */
#define NO_HELP_ID 65535

/* Strings loaded when the main dialog initialises; they stay for the whole run. */
extern char SaveHeaderText[128];
extern char StartSearchText[128];
extern char StopSearchText[128];
extern char AddFilesText[128];
extern char StopAddingText[128];
extern char SearchingText[128];
extern char AddingText[128];
extern char ReadyText[10];
extern char CaptionText[128];
extern char CommonText[9];

/* A failed disconnect is retried every 100 ms; after this many attempts the program ends anyway. */
#define MAX_CLOSE_ATTEMPTS 50

BOOL CreateMainWindow(HINSTANCE instance);
void LoadMainStrings(void);
int RunCommandLine(int argc, char **argv);
void PumpMessages(void);
void CenterWindow(HWND window);
void UpdateDriveDependents(HWND dialog);

/* Message boxes owned by the main dialog, with the caption "Tavrik"; on the command line
   (ConsoleMode), lines on standard error. */
extern int ConsoleMode;
int ShowMessage(const char *text, UINT type);
int ShowStringMessage(UINT id, UINT type);

INT_PTR CALLBACK MainDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
extern HFONT AboutFont;          /* the about box's font while the box is open */

/* Context help on the status line */
BOOL CALLBACK InstallHelpSubclass(HWND window, LPARAM lParam);
LRESULT CALLBACK HelpSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ShowDialogHelp(HWND dialog, WPARAM wParam, LPARAM lParam);

#endif
