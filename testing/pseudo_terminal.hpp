#pragma once
// A terminal for tests without a terminal emulator: a pseudo-terminal of a
// chosen width, raw (no "\r" added to line ends), whose output side a test
// writes to and whose input side it reads back.
//
//   PseudoTerminal pty(60);
//   table::DescriptorWriter out(pty.fd());   // IsTerminal(out), 60 columns
//   ...
//   std::string drawn = pty.drain();

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace valquin::testing {

class PseudoTerminal {
 public:
  explicit PseudoTerminal(int columns, int rows = 24) {
    controller_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (controller_ < 0 || grantpt(controller_) != 0 || unlockpt(controller_) != 0) {
      close();
      throw std::runtime_error("no pseudo-terminal");
    }
    const char* name = ptsname(controller_);
    terminal_ = name != nullptr ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    termios mode{};
    if (terminal_ < 0 || tcgetattr(terminal_, &mode) != 0) {
      close();
      throw std::runtime_error("cannot open the pseudo-terminal");
    }
    cfmakeraw(&mode);
    tcsetattr(terminal_, TCSANOW, &mode);
    resize(columns, rows);
  }
  ~PseudoTerminal() { close(); }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The terminal side: what a program draws on.
  int fd() const { return terminal_; }

  void resize(int columns, int rows = 24) const {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(terminal_, TIOCSWINSZ, &size);
  }

  // Everything drawn so far (the terminal's buffer holds a few kilobytes).
  std::string drain() const {
    std::string out;
    pollfd p{controller_, POLLIN, 0};
    while (poll(&p, 1, 100) > 0 && (p.revents & POLLIN) != 0) {
      char buf[4096];
      const ssize_t n = read(controller_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }

 private:
  void close() {
    if (terminal_ >= 0) ::close(terminal_);
    if (controller_ >= 0) ::close(controller_);
    terminal_ = controller_ = -1;
  }

  int controller_ = -1;
  int terminal_ = -1;
};

}  // namespace valquin::testing
