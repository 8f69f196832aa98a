// The check of a route between two processes: does the received file hold the sent audio,
// sample for sample, after the route's lag?
#pragma once

#include <ostream>
#include <string>

namespace Corvex::VST3Host
{

// Finds the lag of receivedPath behind sentPath (looped, as the sender loops it) by
// cross-correlation of their first channels, then the longest run of frames identical in every
// channel the two share at that lag. Prints the lag and the run to out. Returns 0 when the run
// lasts at least minSeconds, or 1 with a message in errors.
int CheckReceivedAudio(const std::string& sentPath, const std::string& receivedPath,
                       double minSeconds, std::ostream& out, std::ostream& errors);

} // namespace Corvex::VST3Host
