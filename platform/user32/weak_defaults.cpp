// weak_defaults.cpp: empty registrations for built-in classes whose file has not landed, so
// the layer links while they are written. A weak default must go once its real definition
// lands: when this object is pulled from the archive for any of its symbols, its weak
// definitions satisfy every other reference and the real file is never linked.
#include "user32/user_internal.h"

namespace user {

__attribute__((weak)) void RegisterDialogClass() {}

}  // namespace user
