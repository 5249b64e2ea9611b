/* shellapi.h: shell32, icon extraction and the shell's file functions (ANSI forms). */
#ifndef _SHELLAPI_H
#define _SHELLAPI_H

#include "windows.h"

#ifdef __cplusplus
extern "C" {
#endif

HICON WINAPI ExtractIcon(HINSTANCE hInst, LPCSTR pszExeFileName, UINT nIconIndex);
#define ExtractIconA ExtractIcon

#ifdef __cplusplus
}
#endif

#endif
