// Starts one program on the X display and watches it from outside, the same way for any
// program:
//   mapped   the first top-level window that is not override-redirect is mapped
//   painted  the pixel at that window's centre is no longer the root's colour
// then asks the window to close (WM_DELETE_WINDOW, as a window manager's close box does)
// and waits for the process. The display's root must be one flat colour (Xvfb -br).
//   bench_startup_watch <program> [arguments...]
// BENCH_GIVE_UP_SECONDS (15 by default) bounds each wait; a profiler's slow runs need more.
// Prints one line: microseconds to mapped, microseconds to painted, peak resident set
// in KiB (the ru_maxrss of wait4, the figure /usr/bin/time -f %M prints), exit status.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::seconds giveUpAfter() {
  const char* text = std::getenv("BENCH_GIVE_UP_SECONDS");
  const long seconds = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
  return std::chrono::seconds(seconds > 0 && seconds <= 3600 ? seconds : 15);
}

long long microsecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

int ignoreXError(Display*, XErrorEvent*) { return 0; }

std::optional<unsigned long> pixelAt(Display* display, Window window, int x, int y) {
  XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return pixel;
}

bool waitForEvent(Display* display, Clock::time_point deadline) {
  while (XPending(display) == 0) {
    if (Clock::now() >= deadline) return false;
    const int fd = ConnectionNumber(display);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    timeval wait{0, 10000};
    select(fd + 1, &readable, nullptr, nullptr, &wait);
  }
  return true;
}

std::optional<Window> waitForMappedTopLevel(Display* display, Window root, Clock::time_point deadline) {
  while (waitForEvent(display, deadline)) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && event.xmap.event == root && event.xmap.override_redirect == False) {
      return event.xmap.window;
    }
  }
  return std::nullopt;
}

bool waitForPaint(Display* display, Window window, unsigned long rootColour, Clock::time_point deadline) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
  while (Clock::now() < deadline) {
    const auto pixel = pixelAt(display, window, attributes.width / 2, attributes.height / 2);
    if (pixel && *pixel != rootColour) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

void askToClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

// Waits for the child; kills it when it outlives the deadline.
bool reap(pid_t child, Clock::time_point deadline, int& status, rusage& usage) {
  while (true) {
    const pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child) return true;
    if (done < 0) return false;
    if (Clock::now() >= deadline) {
      kill(child, SIGKILL);
      wait4(child, &status, 0, &usage);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_startup_watch <program> [arguments...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "bench_startup_watch: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(ignoreXError);
  const Window root = DefaultRootWindow(display);
  const auto rootColour = pixelAt(display, root, 0, 0);
  if (!rootColour) {
    std::fprintf(stderr, "bench_startup_watch: cannot read the root window\n");
    return 2;
  }
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    close(ConnectionNumber(display));
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  if (child < 0) return 2;

  const auto deadline = start + giveUpAfter();
  long long mappedUs = -1;
  long long paintedUs = -1;
  if (const auto window = waitForMappedTopLevel(display, root, deadline)) {
    mappedUs = microsecondsSince(start);
    if (waitForPaint(display, *window, *rootColour, deadline)) paintedUs = microsecondsSince(start);
    askToClose(display, *window);
  }
  int status = 0;
  rusage usage{};
  const bool ended = reap(child, Clock::now() + giveUpAfter(), status, usage);
  const int exitCode = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::printf("%lld %lld %ld %d\n", mappedUs, paintedUs, usage.ru_maxrss, exitCode);
  XCloseDisplay(display);
  return mappedUs >= 0 && paintedUs >= 0 && exitCode == 0 ? 0 : 1;
}
