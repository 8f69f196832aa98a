// The peak follower with an instant attack and no hold, taken a block at a time: the level after
// the block and the largest level inside it from one vector pass, for displays that read a level
// once per refresh and for effects that only need to know whether a level crossed a threshold.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace Mirren::Audio::DSP::Algorithm
{

// Which vector pass a follower may use: the widest the processor runs (AVX2 where it has it), or
// the SSE2 one every x86-64 processor runs (to compare both on one machine). Both give the same
// bits: the AVX2 pass holds the SSE2 pass's two vectors in one, or those of two lengths side by
// side, and does the same operations on each lane in the same order.
enum class EPeakFollowerKernels
{
    kWidest,
    kBaseline,
};

// Per sample the follower is y' = max(m, r·y + (1 − r)·m), m the magnitude and r the release
// coefficient: PeakEnvelopeProc::Step with attack coefficient 0 and no hold. These maps compose,
// so over a block of magnitudes m_0 … m_(N−1), with w_k = r^(N−1−k)·m_k and P_k = w_0 + … + w_k,
//   y_N = max(r^N·y_0 + (1 − r)·P_(N−1), (1 − r)·P_(N−1) + max_k (w_k − (1 − r)·P_k)),
// which a vector pass over a table of powers of r computes with no step waiting for the one
// before it. The result equals the per-sample recurrence's to about 1e-6 of the level (the pass
// runs in single precision), well within 1e-4 dB. A plain member of its owner, who serialises
// every call.
class CPeakBlockFollower
{
public:
    // Blocks longer than this are taken in pieces of this length, each starting from the level
    // the piece before it left. Short, so that the tables stay within a few cache lines: an
    // owner is one of hundreds of filters whose state a block visits.
    static constexpr int32_t kPieceSamples = 64;

    struct CBlockLevels
    {
        // The level after the block; 0 below 2^-1021, as PeakEnvelopeProc flushes it.
        double level = 0.0;
        // The level after the first sample, and the largest level the block passed through
        // (both 0 for no samples).
        double firstLevel = 0.0;
        double maxLevel = 0.0;
        // The largest sample magnitude (0 for no samples).
        float maxMagnitude = 0.0f;
    };

    // The tables of one release coefficient r.
    struct CReleaseTables
    {
        // weights[kPieceSamples − 1 − p] = r^p in single precision, 0 where it would leave the
        // normal range: a length of n samples reads its weights from kPieceSamples − n on.
        alignas(16) std::array<float, kPieceSamples> weights{};
        // The same weights in the order a whole length reads them: row t holds the weights of
        // samples t, 8 + t, …, 56 + t.
        alignas(16) std::array<float, kPieceSamples> rowWeights{};
        // Each row's two vectors of rowWeights twice over, as the AVX2 pass of two lengths side
        // by side multiplies them: row t holds weights 8t … 8t + 3 twice, then 8t + 4 … 8t + 7
        // twice.
        alignas(32) std::array<float, 2 * kPieceSamples> pairRowWeights{};
        // powers[p] = r^p in double precision, for the starting level's share.
        std::array<double, kPieceSamples + 1> powers{};
    };

    // Not RT: allocates the follower's own tables.
    explicit CPeakBlockFollower(EPeakFollowerKernels allowed = EPeakFollowerKernels::kWidest);
    // Not RT: a copy reads the same tables: the shared ones, or its own copy of the source's
    // own.
    CPeakBlockFollower(const CPeakBlockFollower& other);
    // RT: the same, into the tables this follower already has.
    CPeakBlockFollower& operator=(const CPeakBlockFollower& other) noexcept;
    ~CPeakBlockFollower() = default;

    // True when whole lengths run through the AVX2 pass.
    [[nodiscard]] bool UsesAvx2() const noexcept { return usesAvx2; }

    // RT: r, 0 (an instant fall) to 1 (never falls), as PeakEnvelopeProc::Setup computes it; the
    // tables of its powers are looked up again only when it changes. Followers of the same r
    // share one set of tables for the process (a fixed store, filled without locks or
    // allocation): a block of many meters then reads a few cache lines of tables instead of
    // each meter's own. Once the store is full, new coefficients get tables of their own.
    void SetReleaseCoeff(double coeff) noexcept;
    // True when the tables are the process's shared ones (for tests).
    [[nodiscard]] bool HasSharedTables() const noexcept { return tables != ownTables.get(); }
    [[nodiscard]] double GetReleaseCoeff() const noexcept { return releaseCoeff; }

    // RT: count contiguous samples from data, the follower starting at level (not negative);
    // 0 samples leave the level as it is.
    [[nodiscard]] CBlockLevels Run(double level, const float* data, int32_t count) const noexcept;
    // RT: the same for count samples of silence: the level falls by r^count.
    [[nodiscard]] CBlockLevels RunSilence(double level, int32_t count) const noexcept;
    // RT: Run for the two channels of a stereo block, count samples each, each channel's result
    // to Run's bit: the channels' lengths run side by side, so that each fills the other's waits.
    [[nodiscard]] std::array<CBlockLevels, 2> RunPair(const std::array<double, 2>& levels,
                                                      const std::array<const float*, 2>& data,
                                                      int32_t count) const noexcept;

private:
    [[nodiscard]] double PowerOf(int32_t exponent) const noexcept;
    // RT: RunPair for every block but one length through AVX2; apart, so that RunPair's own
    // path keeps no registers for the others.
    [[nodiscard]] std::array<CBlockLevels, 2> RunOtherPair(const std::array<double, 2>& levels,
                                                           const std::array<const float*, 2>& data,
                                                           int32_t count) const noexcept;

    double releaseCoeff = -1.0;
    // The tables of releaseCoeff: shared ones, or ownTables.
    const CReleaseTables* tables = nullptr;
    bool usesAvx2 = false;
    // Apart from the follower, which is then a few words its owner's block reads beside its
    // other fields: no block reads them while the tables are shared. Filled only when the
    // process's store has no room for the coefficient.
    std::unique_ptr<CReleaseTables> ownTables;
};

} // namespace Mirren::Audio::DSP::Algorithm
