/* stdlib.h for programs: the C library's, with the C runtime's copy of the program's arguments
   (__argc, __argv), which the platform's C runtime declares here. */
#include_next <stdlib.h>

#ifndef _WINLAYER_STDLIB_H
#define _WINLAYER_STDLIB_H
#ifdef __cplusplus
extern "C" {
#endif
extern int __argc;
extern char **__argv;
#ifdef __cplusplus
}
#endif
#endif
