// Times a program from just before its exec to the first of its pixels on the X screen:
// the first moment a pixel of the given colour (within 4 in each channel, since some programs
// shift colours slightly when they scale) shows in an area of the screen that the X server
// reports as damaged. Prints "MILLISECONDS PEAK_RESIDENT_KIB" and ends the program.
//
//   screen_probe [--cpu N] RRGGBB TIMEOUT_MS PROGRAM [ARGS...]
//   screen_probe RRGGBB TIMEOUT_MS --key KEYSYM
//
// --cpu N pins the program (not the probe) to core N. --key times what a running program
// does with one key: the probe itself sends the key's press and release through the X test
// extension, the clock starting just before, and no peak memory is read (-1).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "screen_probe: %s\n", why.c_str());
  std::exit(2);
}

struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  void add(const XRectangle& r) {
    if (empty()) {
      *this = {r.x, r.y, r.x + r.width, r.y + r.height};
      return;
    }
    x0 = std::min(x0, static_cast<int>(r.x));
    y0 = std::min(y0, static_cast<int>(r.y));
    x1 = std::max(x1, r.x + r.width);
    y1 = std::max(y1, r.y + r.height);
  }
};

bool Near(unsigned long pixel, unsigned long colour) {
  for (int shift = 0; shift < 24; shift += 8) {
    const long a = static_cast<long>((pixel >> shift) & 0xFF);
    const long b = static_cast<long>((colour >> shift) & 0xFF);
    if (a - b > 4 || b - a > 4) {
      return false;
    }
  }
  return true;
}

bool ShowsColour(Display* display, Window root, Box box, int screenWidth, int screenHeight,
                 unsigned long colour) {
  box.x0 = std::max(box.x0, 0);
  box.y0 = std::max(box.y0, 0);
  box.x1 = std::min(box.x1, screenWidth);
  box.y1 = std::min(box.y1, screenHeight);
  if (box.empty()) {
    return false;
  }
  XImage* image = XGetImage(display, root, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0,
                            AllPlanes, ZPixmap);
  if (image == nullptr) {
    return false;
  }
  bool found = false;
  for (int y = 0; y < image->height && !found; ++y) {
    for (int x = 0; x < image->width; ++x) {
      if (Near(XGetPixel(image, x, y), colour)) {
        found = true;
        break;
      }
    }
  }
  XDestroyImage(image);
  return found;
}

long PeakResidentKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::strtol(line.c_str() + 6, nullptr, 10);
    }
  }
  return -1;
}

void Stop(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      return;
    }
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  int cpu = -1;
  if (arg + 1 < argc && std::strcmp(argv[arg], "--cpu") == 0) {
    cpu = std::atoi(argv[arg + 1]);
    arg += 2;
  }
  if (argc - arg < 3) {
    Fail("usage: screen_probe [--cpu N] RRGGBB TIMEOUT_MS (PROGRAM [ARGS...] | --key KEYSYM)");
  }
  const unsigned long colour = std::strtoul(argv[arg], nullptr, 16);
  const auto timeout = std::chrono::milliseconds(std::atol(argv[arg + 1]));
  char** command = argv + arg + 2;
  const bool key = std::strcmp(command[0], "--key") == 0;
  if (key && argc - arg != 4) {
    Fail("--key takes one key name and no program");
  }

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    Fail("cannot open the display");
  }
  int damageEvent = 0;
  int damageError = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
    Fail("the X server has no DAMAGE extension");
  }
  KeyCode keyCode = 0;
  if (key) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
      Fail("the X server has no XTEST extension");
    }
    const KeySym symbol = XStringToKeysym(command[1]);
    keyCode = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (keyCode == 0) {
      Fail(std::string("no key sends ") + command[1]);
    }
  }
  const Window root = DefaultRootWindow(display);
  const int screenWidth = DisplayWidth(display, DefaultScreen(display));
  const int screenHeight = DisplayHeight(display, DefaultScreen(display));
  XDamageCreate(display, root, XDamageReportRawRectangles);
  XSync(display, False);
  if (ShowsColour(display, root, {0, 0, screenWidth, screenHeight}, screenWidth, screenHeight,
                  colour)) {
    Fail("the colour is on the screen before the program starts");
  }

  const Clock::time_point start = Clock::now();
  pid_t pid = -1;
  if (key) {
    XTestFakeKeyEvent(display, keyCode, True, CurrentTime);
    XTestFakeKeyEvent(display, keyCode, False, CurrentTime);
    XFlush(display);
  } else {
    pid = fork();
    if (pid < 0) {
      Fail("fork failed");
    }
    if (pid == 0) {
      if (cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        sched_setaffinity(0, sizeof set, &set);
      }
      execvp(command[0], command);
      std::perror(command[0]);
      _exit(127);
    }
  }

  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    const auto left = timeout - (Clock::now() - start);
    if (left <= Clock::duration::zero()) {
      if (!key) {
        Stop(pid);
      }
      Fail("timed out before the colour showed");
    }
    if (!key && waitpid(pid, nullptr, WNOHANG) == pid) {
      Fail(std::string(command[0]) + " ended before the colour showed");
    }
    if (XPending(display) == 0) {
      poll(&connection, 1, 20);
      continue;
    }
    Box damaged;
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == damageEvent + XDamageNotify) {
        damaged.add(reinterpret_cast<XDamageNotifyEvent*>(&event)->area);
      }
    }
    if (!damaged.empty() &&
        ShowsColour(display, root, damaged, screenWidth, screenHeight, colour)) {
      break;
    }
  }
  const double milliseconds =
      std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const long peak = key ? -1 : PeakResidentKib(pid);
  if (!key) {
    Stop(pid);
  }
  std::printf("%.2f %ld\n", milliseconds, peak);
  return 0;
}
