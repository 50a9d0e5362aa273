/*
 * Readies descriptors 0 to 2 and the write signals on POSIX.
 */
#include "base/standard_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

bool OpenClosedStandardStreams() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    // Only EBADF means the descriptor is closed; any other outcome leaves it alone.
    if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is this one, since the ones below it are open by now.
    int opened;
    do {
      opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    } while (opened < 0 && errno == EINTR);
    // Another number cannot stand in for this one, so it is closed again before giving up.
    if (opened != descriptor) {
      if (opened >= 0) close(opened);
      static const char kText[] =
          "quadrel: a standard descriptor is closed and /dev/null cannot be opened.\n";
      [[maybe_unused]] const ssize_t ignored = write(2, kText, sizeof kText - 1);
      return false;
    }
  }
  return true;
}

void ReturnBorrowedConsole() {}

void TurnWriteSignalsIntoErrors() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}
