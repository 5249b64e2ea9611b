// props.cpp: a window's property list (SetProp, GetProp, RemoveProp). A name is a string,
// matched without regard to case as the atom table matches it, or an integer atom, which is
// the string "#n" (as an atom table makes "#n" the integer atom n). The list goes with the
// window.
#include <windows.h>

#include <string>

#include "user32/window_internal.h"

namespace user {
namespace {

// The key of a name; false for a null name or an atom of 0.
bool PropKey(LPCSTR name, std::string *key) {
  if (IS_INTRESOURCE(name)) {
    auto atom = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    if (atom == 0) return false;
    *key = "#" + std::to_string(atom);
    return true;
  }
  *key = name;
  return true;
}

std::pair<std::string, HANDLE> *FindProp(Window *w, LPCSTR name) {
  std::string key;
  if (!w || !PropKey(name, &key)) return nullptr;
  for (auto &prop : w->props)
    if (lstrcmpi(prop.first.c_str(), key.c_str()) == 0) return &prop;
  return nullptr;
}

}  // namespace
}  // namespace user

using user::Window;

extern "C" BOOL WINAPI SetProp(HWND hWnd, LPCSTR lpString, HANDLE hData) {
  Window *w = user::CheckWindow(hWnd);
  std::string key;
  if (!w) return FALSE;
  if (!user::PropKey(lpString, &key)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (auto *prop = user::FindProp(w, lpString)) {
    prop->second = hData;
    return TRUE;
  }
  w->props.emplace_back(key, hData);
  return TRUE;
}

extern "C" HANDLE WINAPI GetProp(HWND hWnd, LPCSTR lpString) {
  auto *prop = user::FindProp(user::FromHandle(hWnd), lpString);
  return prop ? prop->second : nullptr;
}

extern "C" HANDLE WINAPI RemoveProp(HWND hWnd, LPCSTR lpString) {
  Window *w = user::FromHandle(hWnd);
  auto *prop = user::FindProp(w, lpString);
  if (!prop) return nullptr;
  HANDLE data = prop->second;
  w->props.erase(w->props.begin() + (prop - w->props.data()));
  return data;
}
