/* dirarada.h: DIRARADA, the conversation with Program Manager: group and item commands,
 * the list of groups and the contents of a group. Every function returns nonzero on success.
 * Texts are 8-bit (the ANSI code page) and NUL-terminated. */
#ifndef _DIRARADA_H
#define _DIRARADA_H

#include "windows.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the conversation. */
INT WINAPI ConnectToProgman(void);
/* Closes it; succeeds when no conversation is open. */
INT WINAPI DisconnectFromProgman(void);
/* Carries out one or more commands "[Name(arg,...)]"; stops at the first that fails.
 * `reserved` must be 0. */
INT WINAPI ProgmanExecuteString(LPCSTR commands, DWORD reserved);
/* The two texts below are delivered whole, with their NUL, or not at all. A buffer too small
 * for the text gets nothing: the function returns 0 and GetLastError gives
 * ERROR_INSUFFICIENT_BUFFER. With size 0 the buffer is not used (it may be NULL) and the function
 * returns the size that the text needs in bytes, its NUL counted; the text may have grown by the
 * next call, which then fails the same way again. */
/* The group names, one line each ending in CR LF; a common group's line ends in " (Common)". */
INT WINAPI ProgmanGetGroupNames(LPSTR buffer, INT size);
/* The contents of a group: its group line and one line per item, each ending in LF. */
INT WINAPI ProgmanGetProgramNames(LPCSTR group, LPSTR buffer, INT size);

#ifdef __cplusplus
}
#endif

#endif
