/*
 * Keeps the latest leaving signal in one flag, set by the handler and polled through leaving().
 */
#include "hosts/common/Signals.h"

#include <csignal>
#include <initializer_list>

namespace host::signals {

namespace {

// A plain store to this type is among the few things a signal handler may portably do.
volatile std::sig_atomic_t caught = 0;

extern "C" void onLeavingSignal(int sig) { caught = sig; }

}  // namespace

void catchLeaving() {
  struct sigaction sa {};
  sa.sa_handler = onLeavingSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

int leaving() { return caught; }

void forget() { caught = 0; }

}  // namespace host::signals
