// The received file as gaps and matched segments: an index of the sent file's first channel by
// short windows finds where each stretch of sound starts; the match is then grown frame by frame.
#include "tools/vst3-host/ReceivedStretches.h"

#include "tools/vst3-host/AudioFiles.h"

#include <algorithm>
#include <bit>
#include <iomanip>
#include <utility>

namespace Corvex::VST3Host
{
namespace
{
// Frames of the first channel that key the index: enough that noise never repeats a key, few
// enough that a stretch this long can be placed.
constexpr uint64_t kKeyFrames = 8;

// (key, sent frame) for every window of the sent file, sorted by key.
using CSentIndex = std::vector<std::pair<uint64_t, uint64_t>>;

uint64_t KeyAt(const CInputFile& file, uint64_t frame)
{
    // FNV-1a over the samples' bit patterns: equal samples, equal key.
    uint64_t key = 1469598103934665603ULL;
    for (uint64_t index = 0; index < kKeyFrames; ++index)
    {
        key ^= std::bit_cast<uint32_t>(file.GetSample(frame + index, 0));
        key *= 1099511628211ULL;
    }
    return key;
}

CSentIndex IndexSent(const CInputFile& sent)
{
    CSentIndex index;
    if (sent.frameCount < kKeyFrames)
        return index;
    index.reserve(sent.frameCount - kKeyFrames + 1);
    for (uint64_t frame = 0; frame + kKeyFrames <= sent.frameCount; ++frame)
        index.emplace_back(KeyAt(sent, frame), frame);
    std::sort(index.begin(), index.end());
    return index;
}

bool IsSilentFrame(const CInputFile& file, uint64_t frame)
{
    for (unsigned channel = 0; channel < file.channels; ++channel)
    {
        if (file.GetSample(frame, channel) != 0.0f)
            return false;
    }
    return true;
}

bool IsSameFrame(const CInputFile& sent, uint64_t sentFrame, const CInputFile& received,
                 uint64_t receivedFrame)
{
    const unsigned channels = std::min(sent.channels, received.channels);
    for (unsigned channel = 0; channel < channels; ++channel)
    {
        if (sent.GetSample(sentFrame, channel) != received.GetSample(receivedFrame, channel))
            return false;
    }
    return true;
}

std::vector<CSilentGap> FindGaps(const CInputFile& received)
{
    std::vector<CSilentGap> gaps;
    uint64_t runStart = 0;
    for (uint64_t frame = 0; frame <= received.frameCount; ++frame)
    {
        if (frame < received.frameCount && IsSilentFrame(received, frame))
            continue;
        if (frame - runStart >= kMinGapFrames)
            gaps.push_back({runStart, frame - runStart});
        runStart = frame + 1;
    }
    return gaps;
}

// The longest match of received frames from receivedStart, up to end, among the sent frames
// whose window key equals theirs; frames 0 when none matches a whole key. A tie goes to the
// earliest sent frame not yet played, so that a repeating signal is never read as a replay.
CMatchedSegment LongestMatch(const CSentIndex& index, const CInputFile& sent,
                             const CInputFile& received, uint64_t receivedStart, uint64_t end,
                             uint64_t furthestSentEnd)
{
    CMatchedSegment best{receivedStart, 0, 0};
    if (end - receivedStart < kKeyFrames)
        return best;
    const uint64_t key = KeyAt(received, receivedStart);
    auto candidate = std::lower_bound(index.begin(), index.end(), std::make_pair(key, uint64_t{0}));
    for (; candidate != index.end() && candidate->first == key; ++candidate)
    {
        const uint64_t sentStart = candidate->second;
        uint64_t frames = 0;
        while (receivedStart + frames < end && sentStart + frames < sent.frameCount &&
               IsSameFrame(sent, sentStart + frames, received, receivedStart + frames))
            ++frames;
        const bool isBetterTie = frames == best.frames && best.sentStart < furthestSentEnd &&
                                 sentStart >= furthestSentEnd;
        if (frames >= kKeyFrames && (frames > best.frames || isBetterTie))
            best = {receivedStart, frames, sentStart};
    }
    return best;
}

const char* PlaceOf(const CSilentGap& gap, uint64_t frameCount)
{
    if (gap.receivedStart == 0)
        return "lead";
    return gap.receivedStart + gap.frames >= frameCount ? "tail" : "inside";
}
} // namespace

CStretchReport FindStretches(const CInputFile& sent, const CInputFile& received)
{
    CStretchReport report;
    report.gaps = FindGaps(received);
    const CSentIndex index = IndexSent(sent);
    uint64_t furthestSentEnd = 0;
    uint64_t regionStart = 0;
    // The sound lies between the gaps; a sentinel gap closes the last stretch.
    std::vector<CSilentGap> bounds = report.gaps;
    bounds.push_back({received.frameCount, 0});
    for (const CSilentGap& gap : bounds)
    {
        uint64_t frame = regionStart;
        while (frame < gap.receivedStart)
        {
            const CMatchedSegment match =
                LongestMatch(index, sent, received, frame, gap.receivedStart, furthestSentEnd);
            if (match.frames == 0)
            {
                ++report.unmatchedFrames;
                ++frame;
                continue;
            }
            const uint64_t sentEnd = match.sentStart + match.frames;
            report.replayedFrames +=
                std::min(furthestSentEnd, sentEnd) - std::min(furthestSentEnd, match.sentStart);
            furthestSentEnd = std::max(furthestSentEnd, sentEnd);
            report.segments.push_back(match);
            frame += match.frames;
        }
        regionStart = gap.receivedStart + gap.frames;
    }
    return report;
}

int CheckReceivedStretches(const std::string& sentPath, const std::string& receivedPath,
                           std::ostream& out, std::ostream& errors)
{
    CInputFile sent;
    CInputFile received;
    if (!ReadInputFile(sentPath, sent, errors) || !ReadInputFile(receivedPath, received, errors))
        return 1;
    const CStretchReport report = FindStretches(sent, received);
    for (const CSilentGap& gap : report.gaps)
        out << "gap " << gap.receivedStart << " " << gap.frames << " "
            << PlaceOf(gap, received.frameCount) << "\n";
    for (const CMatchedSegment& segment : report.segments)
        out << "segment " << segment.receivedStart << " " << segment.frames << " "
            << segment.sentStart << "\n";
    out << "stretches: " << report.segments.size() << " segments, " << report.gaps.size()
        << " gaps, " << report.unmatchedFrames << " unmatched frames, " << report.replayedFrames
        << " replayed frames, " << received.frameCount << " frames at " << received.sampleRate
        << " Hz\n";
    if (report.segments.empty())
        errors << receivedPath << " holds none of the sent audio\n";
    if (report.unmatchedFrames > 0)
        errors << receivedPath << " holds " << report.unmatchedFrames
               << " sounding frames that are not the sent audio at any lag\n";
    if (report.replayedFrames > 0)
        errors << receivedPath << " plays " << report.replayedFrames
               << " frames of the sent audio a second time\n";
    return report.segments.empty() || report.unmatchedFrames > 0 || report.replayedFrames > 0;
}

} // namespace Corvex::VST3Host
