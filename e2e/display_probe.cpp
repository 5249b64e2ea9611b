// display_probe: a window on the display interface alone, for the end-to-end tests and the
// first-frame benchmark. It fills and presents its surface, prints "first-frame <ms>" once
// the first frame is on the screen, then one line per event until closed or out of time.
// With --clipboard it offers TEXT as the clipboard; Control+V asks for the clipboard's text,
// Control+Shift+V for the primary selection's.
//   display_probe [--title TEXT] [--seconds N] [--clipboard TEXT]
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/display.h"

namespace {

const char *TypeName(display::EventType type) {
  using display::EventType;
  switch (type) {
    case EventType::None: return "None";
    case EventType::PointerMove: return "PointerMove";
    case EventType::ButtonDown: return "ButtonDown";
    case EventType::ButtonUp: return "ButtonUp";
    case EventType::Wheel: return "Wheel";
    case EventType::KeyDown: return "KeyDown";
    case EventType::KeyUp: return "KeyUp";
    case EventType::FocusIn: return "FocusIn";
    case EventType::FocusOut: return "FocusOut";
    case EventType::Close: return "Close";
    case EventType::Exposed: return "Exposed";
    case EventType::Moved: return "Moved";
    case EventType::Unmapped: return "Unmapped";
    case EventType::Mapped: return "Mapped";
    case EventType::Clipboard: return "Clipboard";
  }
  return "?";
}

// The text with anything but printable ASCII as \xNN, so a line stays one line.
std::string Escaped(const std::string &text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

double Ms(const timespec &from) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - from.tv_sec) * 1e3 + (now.tv_nsec - from.tv_nsec) / 1e6;
}

// A blue field with a white band, so a screenshot shows that the pixels arrived.
void Fill(display::Pixels p) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      p.bits[y * p.stride + x] = (y >= p.height / 2 - 10 && y < p.height / 2 + 10) ? 0xFFFFFF : 0x3366CC;
}

}  // namespace

int main(int argc, char **argv) {
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  std::string title = "Display Probe";
  double seconds = 30;
  const char *clipboard = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--title") && i + 1 < argc) {
      title = argv[++i];
    } else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (!std::strcmp(argv[i], "--clipboard") && i + 1 < argc) {
      clipboard = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--title TEXT] [--seconds N] [--clipboard TEXT]\n", argv[0]);
      return 2;
    }
  }
  if (!display::Open()) return 1;
  display::Surface *surface = display::CreateSurface({100, 100, 240, 160}, {});
  if (!surface) {
    std::fputs("cannot create a surface\n", stderr);
    return 1;
  }
  display::SetTitle(surface, title);
  Fill(display::SurfacePixels(surface));
  display::ShowSurface(surface, true);

  bool firstFrame = false;
  display::Event e;
  while (Ms(start) < seconds * 1e3) {
    if (!display::NextEvent(&e, 100)) continue;
    if (e.type == display::EventType::Exposed && !firstFrame) {
      const display::Rect all{0, 0, 240, 160};
      display::Present(surface, &all, 1);
      firstFrame = true;
      std::printf("first-frame %.1f\n", Ms(start));
      display::SetFocus(surface);
      if (clipboard) display::SetClipboardText(false, clipboard);
    }
    if (e.type == display::EventType::KeyDown && e.vk == 'V' && (e.modifiers & display::ModControl))
      display::RequestClipboard((e.modifiers & display::ModShift) != 0);
    std::printf("%s vk=0x%02x text=\"%s\" x=%d y=%d button=%d wheel=%d mods=0x%x repeat=%d root=%d,%d size=%dx%d\n",
                TypeName(e.type), e.vk, Escaped(e.text).c_str(), e.x, e.y, e.button, e.wheel, e.modifiers,
                e.repeat ? 1 : 0, e.rootX, e.rootY, e.width, e.height);
    std::fflush(stdout);
    if (e.type == display::EventType::Close) break;
  }
  display::DestroySurface(surface);
  display::Close();
  return 0;
}
