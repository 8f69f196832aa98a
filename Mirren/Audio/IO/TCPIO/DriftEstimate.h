// How fast a sender's clock runs against this side's, from the fill of the receive buffer over
// minutes: so that the drift compensation follows the clocks and not the link's pauses.
#pragma once

namespace Mirren::Audio::IO::TCPIO
{

// The buffer's fill, seen at every pull, rises as fast as the sender's clock runs ahead of this
// side's. A link only ever holds blocks back and then delivers them (a TCP sender's probe of its
// round trip pauses the stream for a few hundred milliseconds, then sends what it held in a
// burst): it lowers the fill for a moment, never raises it past what the clocks have sent. So
// each second keeps its highest fill, which the pauses leave alone, and the drift is the slope
// of a straight line through those of the last minutes (least squares), after what the
// correction already applied took away or added. A fill that moves between two seconds by more
// than drift could (kMaxDrift) and a block's jitter is a jump of the buffer: the line starts
// again from it, and the estimate is held until the new line is long enough. One thread uses it;
// it allocates nothing.
class CDriftEstimate
{
public:
    // Seconds of fill per point of the line, and the longest line.
    static constexpr double kPointSeconds = 1.0;
    static constexpr int kMaxPoints = 240;
    // The first seconds of play after a start, which settle the fill (a link catching up, a
    // store that finds its level), are left out of the line; its points before its slope is
    // trusted.
    static constexpr double kSettleSeconds = 10.0;
    static constexpr int kSettlePoints = 10;
    // Fastest drift measured (1000 ppm); a faster move is a jump.
    static constexpr double kMaxDrift = 0.001;

    // Nothing measured: the drift reads 0.
    void Clear() noexcept { *this = CDriftEstimate(); }
    // The line starts again from the next pull; the drift measured so far is held meanwhile.
    void Restart() noexcept;
    // A pull of count samples at sampleRate that found fill samples buffered (the line starts
    // kSettleSeconds after the first since a Clear or Restart); jumpSamples is how
    // far the fill may move at once without drift (a block's jitter); correction is how much
    // fewer samples, per sample, the resampler made of the sender's during it (0 without one).
    void TakePull(double fill, int count, double sampleRate, double jumpSamples,
                  double correction) noexcept;
    // How much faster the sender's clock runs than this side's, per sample (+: the fill would
    // rise); 0 until the first line is long enough (20 s of play).
    [[nodiscard]] double GetDrift() const noexcept { return drift; }

private:
    void ClosePoint(double sampleRate, double jumpSamples) noexcept;
    [[nodiscard]] double ComputeSlope() const noexcept;

    double drift = 0.0;
    // Samples the correction took away so far: the fill without it is the fill plus these.
    double corrected = 0.0;
    // Samples played since the Clear or Restart, up to kSettleSeconds.
    double settledSamples = 0.0;
    // The point being gathered: its samples played and highest fill so far.
    double pointSamples = 0.0;
    double pointHighest = 0.0;
    bool hasPointFill = false;
    // The line's points, oldest first from first, count of them.
    double points[kMaxPoints] = {};
    int first = 0;
    int pointCount = 0;
    double pointLength = 0.0;
};

} // namespace Mirren::Audio::IO::TCPIO
