// Holds wine's desktop process open while a benchmark runs: wine ends that process seconds
// after the last program that uses the desktop, and the next start would pay for starting it
// again. Asks for the desktop window, which brings the desktop process up, then waits until
// it is ended.

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (GetDesktopWindow() == nullptr) {
    return 1;
  }
  Sleep(INFINITE);
  return 0;
}
