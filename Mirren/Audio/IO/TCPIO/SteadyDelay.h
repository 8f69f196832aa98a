// The delay a stream is reported to play with, held steady against the block-to-block jitter of
// its measurement: it moves only when the delay heard moves by more than three quarters of a block
// and stays moved.
#pragma once

#include <cstdint>

namespace Mirren::Audio::IO::TCPIO
{

// Fed one measured delay per block the receiver plays, on the consumer's thread; it goes by the
// middle (the median; for an even count, halfway between the two middle ones) of the last
// kKeptMeasures measurements, so that a measurement that saws across a block of another length than
// the receiver's, or strays for a block, counts as its middle. The first middle is shown at once,
// or, for measurements that saw (isSawing), once kFirstShownMeasures of them stand behind it (none
// is shown before); after it, a middle that lies more than three quarters of the block's length
// away from the one shown is a move only once it has stayed away, on the same side, for
// kHoldSeconds of sound (counted in samples played, not in time), and the middle is shown then;
// except at the start of a new stretch (ForgetMeasures), where a later one is shown at once
// (nothing may play later than the delay shown): from the first measurement that does not saw,
// taken back while fewer than kFirstLaterMeasures stand if they no longer lie there, and for good
// once more than half of the kept measurements, and at least kFirstLaterMeasures, lie there (the
// lower of two middles is shown then). While a stretch's measurements settle (the first
// kSettlingMeasures after a Clear or a ForgetMeasures, which the measurement's schedules take to
// find their earliest blocks), the measurements mostly rise towards the delay heard as the
// sender's schedule is found earlier: a later delay is shown at once then too, the lower middle of
// the newest kFirstLaterMeasures, so that one stray moves nothing (measurements that saw excepted,
// which are held as any). A middle within three quarters of a block of the shown delay ends a move
// in the making. So a delay that wanders by a few samples (two clocks that drift apart), jitters
// within a block (a late wake-up of either side) or swings for a moment is never passed on; a
// re-buffering that leaves the stream a block or more later is, once, and the delay shown stays
// within a block of the one heard.
class CSteadyDelay
{
public:
    static constexpr double kHoldSeconds = 1.0;
    // The measurements the middle is taken of.
    static constexpr int kKeptMeasures = 32;
    // The sawing measurements the first delay shown is the middle of.
    static constexpr int kFirstShownMeasures = 16;
    // The measurements a new stretch's later delay needs behind it before it is shown for good
    // (and, for measurements that saw, before it is shown at all).
    static constexpr int kFirstLaterMeasures = 4;
    // The measurements of a stretch that still settle: as many as the schedules it is read from
    // keep.
    static constexpr int kSettlingMeasures = 64;

    // RT: nothing shown, no move in the making.
    void Clear() noexcept;
    // RT: one block of blockLength samples at sampleRate played with measuredSamples of delay
    // (0 or more); returns the delay shown from now on. A block length below 1 or a rate that
    // is not positive leaves everything as it is.
    int64_t Take(int64_t measuredSamples, int blockLength, double sampleRate,
                 bool isSawing = false) noexcept;
    // RT: one block of blockLength samples that the receiver could not play (it fills again after
    // a dropout): a move in the making goes on through it, so that a stream heard only in pieces
    // (a link slower than the stream), each at another delay than the one shown, is shown at its
    // new delay once kHoldSeconds have passed, played or not. Nothing else changes; returns the
    // delay shown.
    int64_t Wait(int blockLength, double sampleRate) noexcept;
    // RT: a new stretch of the stream (a re-start after a drop-out): the measurements kept of the
    // last one go, so that the middle is of the new stretch's alone, and a later delay is shown
    // as soon as they stand (see above); the delay shown stays until then.
    void ForgetMeasures() noexcept;
    // RT: the delay shown, -1 while none.
    [[nodiscard]] int64_t GetShown() const noexcept { return shownSamples; }

private:
    void Keep(int64_t measuredSamples) noexcept;
    // The first entries of copy take the newest newestCount kept measurements (all of them when
    // there are fewer).
    void CopyKept(int64_t (&copy)[kKeptMeasures], int newestCount = kKeptMeasures) const noexcept;
    [[nodiscard]] int64_t MiddleOfKept() const noexcept;
    // For an even count the lower of the two in the middle; of the newest newestCount kept ones
    // (all of them when there are fewer).
    [[nodiscard]] int64_t LowerMiddleOfKept(int newestCount = kKeptMeasures) const noexcept;

    int64_t shownSamples = -1;
    // Samples played since the middle began to lie away from the shown delay.
    double awaySamples = 0.0;
    // 1 when it lies above it, -1 below, 0 while it does not.
    int awaySide = 0;
    // The newest measurements; keptCount of them, the newest at (nextKept - 1) modulo
    // kKeptMeasures.
    int64_t kept[kKeptMeasures] = {};
    int keptCount = 0;
    int nextKept = 0;
    // Measurements since the last Clear or ForgetMeasures, up to kSettlingMeasures.
    int settlingCount = 0;
    // Since ForgetMeasures, until the kept measurements are the new stretch's alone or a later
    // delay was shown for good.
    bool isNewStretch = false;
    // A later delay shown from fewer than kFirstLaterMeasures of a new stretch's measurements,
    // and the one shown before it, which comes back when they no longer stand later.
    bool isShownForNow = false;
    int64_t shownBefore = -1;
};

} // namespace Mirren::Audio::IO::TCPIO
