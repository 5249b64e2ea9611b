/* stdio.h for programs: the C library's, with fopen opening files as the platform's C runtime
   does: platform paths ("C:\dir\file"), and text mode unless the mode says "b" (LF written as
   CR LF, CR LF read as LF, a byte 0x1A ending the text). The stream is an ordinary FILE, so every
   other stdio function works on it unchanged. The layer's own code does not take this header. */
#include_next <stdio.h>

#ifndef _WINLAYER_STDIO_H
#define _WINLAYER_STDIO_H
#ifdef __cplusplus
extern "C" {
#endif
FILE *winlayer_fopen(const char *path, const char *mode);
#ifdef __cplusplus
}
#endif
#endif

/* Outside the guard, so that a later #include <stdio.h> puts it back where C++'s <cstdio> took
   it away. */
#undef fopen
#define fopen winlayer_fopen
