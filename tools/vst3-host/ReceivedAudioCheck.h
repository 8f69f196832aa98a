// The check of a route between two processes: does the received file hold the sent audio after
// the route's lag, sample for sample or within an RMS error?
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

// Finds the lag as CheckReceivedAudio does, then the RMS of the difference, over every channel
// the two share, between one pass of the sent file at that lag and the received file, from
// kSettleSeconds after the received file's first sound at the lag (the route's start: what was
// sent before it never plays) to the end of either. Prints the lag, the error and the compared
// length to out. Returns 0 when the stretch lasts at least minSeconds and the error is at most
// maxRmsError, or 1 with a message in errors.
int CheckReceivedAudioError(const std::string& sentPath, const std::string& receivedPath,
                            double minSeconds, double maxRmsError, std::ostream& out,
                            std::ostream& errors);

// The start of the received audio after the route's start that the RMS check leaves out: the
// route may still settle there.
inline constexpr double kSettleSeconds = 0.1;

} // namespace Corvex::VST3Host
