// The C runtime's copy of the program's arguments, __argc and __argv, as the platform's C
// runtime gives them to a program with WinMain too. The process entry sets them; in a program
// with a main of its own they stay 0 and null.
// The declarations are the program's <stdlib.h>, so that both sides agree on them.
#include "crt/include/stdlib.h"

extern "C" {
int __argc = 0;
char **__argv = nullptr;
}
