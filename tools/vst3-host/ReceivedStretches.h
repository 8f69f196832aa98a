// The check of a route that misbehaved: the received file cut into silent gaps and stretches of
// sound, each stretch matched, frame for frame, to the sent audio at a lag of its own, so that a
// dropout shows as silence, a skip as a new lag, and a block played twice as a lag that goes back.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace Corvex::VST3Host
{

struct CInputFile;

// Frames of exact silence in every channel that make a gap; shorter runs are part of the sound
// (a sample may be 0 by chance, a run this long of noise cannot).
inline constexpr uint64_t kMinGapFrames = 32;

// Received frames [receivedStart, receivedStart + frames) equal the sent frames from sentStart.
struct CMatchedSegment
{
    uint64_t receivedStart = 0;
    uint64_t frames = 0;
    uint64_t sentStart = 0;
};

// A run of at least kMinGapFrames silent frames.
struct CSilentGap
{
    uint64_t receivedStart = 0;
    uint64_t frames = 0;
};

struct CStretchReport
{
    std::vector<CMatchedSegment> segments;
    std::vector<CSilentGap> gaps;
    // Sounding frames that equal the sent audio at no lag.
    uint64_t unmatchedFrames = 0;
    // Frames of segments that play sent audio again, at or before the furthest sent frame played.
    uint64_t replayedFrames = 0;
};

// Cuts received into gaps and segments. The sent file must hold the whole run unlooped, so that
// a sent frame's place is its time. Not RT: builds an index of the sent file.
[[nodiscard]] CStretchReport FindStretches(const CInputFile& sent, const CInputFile& received);

// Reads both files and prints one line per gap ("gap START FRAMES") and per segment ("segment
// START FRAMES SENT_START"), received positions in frames, then a summary. Returns 0 when there
// is at least one segment, no unmatched and no replayed frame; otherwise 1 with a message in
// errors.
int CheckReceivedStretches(const std::string& sentPath, const std::string& receivedPath,
                           std::ostream& out, std::ostream& errors);

} // namespace Corvex::VST3Host
