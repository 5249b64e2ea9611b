/* windows.h: the platform's master header, as programs include it. */
#ifndef _WINDOWS_H
#define _WINDOWS_H

#include <stdarg.h>
#include "windef.h"
#include "winerror.h"
#include "winbase.h"
#include "wingdi.h"
#include "winuser.h"

#endif
