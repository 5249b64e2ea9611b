// weak_defaults.cpp: empty registrations for built-in classes whose file has not landed, so
// the layer links while they are written. The real definition in a control's file wins: this
// file sorts after controls/ and dialog*.cpp in the library, so the linker meets theirs first.
#include "user32/user_internal.h"

namespace user {

__attribute__((weak)) void RegisterButtonClass() {}
__attribute__((weak)) void RegisterEditClass() {}
__attribute__((weak)) void RegisterStaticClass() {}
__attribute__((weak)) void RegisterListBoxClass() {}
__attribute__((weak)) void RegisterComboBoxClass() {}
__attribute__((weak)) void RegisterComboLBoxClass() {}
__attribute__((weak)) void RegisterScrollBarClass() {}
__attribute__((weak)) void RegisterDialogClass() {}

}  // namespace user
