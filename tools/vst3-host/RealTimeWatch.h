// The tools' --rt-watch: a program runs itself again with the real-time watch preloaded, so that
// every process call of the run is checked for allocations, waits and I/O.
#pragma once

#include <ostream>

namespace Corvex::VST3Host
{

// Removes every "--rt-watch" from argv (argc shrinks); true when there was one.
bool TakeWatchOption(int& argc, char** argv);

// Not RT: replaces the process with the program run again on the same arguments, the watch
// library preloaded (CORVEX_RT_WATCH_LIBRARY in the environment, or the one built with the
// program) and RT_WATCH_STRICT=1 unless the environment sets RT_WATCH_STRICT. Returns only on
// failure, with a message in errors: the library is missing, or already failed to load in this
// process.
void ExecuteUnderWatch(char** argv, std::ostream& errors);

} // namespace Corvex::VST3Host
