#pragma once
// SIGTERM and SIGHUP (logout, shutdown, a closed terminal) as a close request: the
// handler only writes to a pipe that the event loop watches, then gives both signals
// back their default action, so a second one ends the process at once, even when
// the event loop is stuck.

namespace qwib::host {

// Installs the handlers once per process. Answers the pipe's read end (one byte,
// the signal's number, per first signal), or -1 when the pipe or the handlers
// cannot be set up.
int installTerminationSignals();

}  // namespace qwib::host
