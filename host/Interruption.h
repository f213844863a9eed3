// Ctrl-C, Ctrl-Break and closing the console ask morv-host to stop: the run notices between
// pieces of audio, removes its temporary files and exits with EXIT_INTERRUPTED, leaving every
// old output as it was. Under Wine a SIGINT to the process arrives as Ctrl-C.
#pragma once

namespace host {

constexpr int EXIT_INTERRUPTED = 130;  // as a shell reports a command ended by SIGINT

// Installs the handler; once per process.
void WatchForInterruption();
// True once the user asked the program to stop.
bool Interrupted();
// The program has cleaned up: a closing console may end the process now.
void InterruptionHandled();

}  // namespace host
