/*
 * Routes SIGINT and SIGTERM through a socket pair: the handler writes the signal number as one
 * byte, and a notifier on the read end emits stopRequested from the event loop.
 */
#include "SignalWatcher.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int gPipe[2] = {-1, -1};

extern "C" void onSignal(int number) {
  const unsigned char byte = static_cast<unsigned char>(number);
  // Only a write happens in the handler; the write end is non-blocking, so a full pipe drops the
  // byte instead of blocking.
  [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
}
}  // namespace

SignalWatcher::SignalWatcher(QObject* parent) : QObject(parent) {
  // If the socket pair fails, no handler is installed and both signals keep their default action.
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gPipe) != 0) return;
  ::fcntl(gPipe[1], F_SETFL, O_NONBLOCK);
  notifier_ = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SignalWatcher::onReadable);
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A client closing first must never kill the service.
  std::signal(SIGPIPE, SIG_IGN);
}

SignalWatcher::~SignalWatcher() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

void SignalWatcher::onReadable() {
  unsigned char byte = 0;
  if (::read(gPipe[0], &byte, 1) == 1) emit stopRequested(byte);
}
