// The time ring shared by the swept histories of values and of curves: sample times in a
// power-of-two ring, the look-back search of evaluation and the stored entries around them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirren::Serialization
{
class IReadDataStream;
class IWriteDataStream;
} // namespace Mirren::Serialization

namespace Mirren::Math
{

// Entries of a stored swept history that both kinds share; stored presets and states use them, so
// they never change.
inline constexpr char kSweptVersionEntry[] = "version";
inline constexpr int32_t kSweptVersion = 1;
inline constexpr char kSweptValuesEntry[] = "values";
inline constexpr char kSweptValueItem[] = "value";
inline constexpr char kSweptDefaultEntry[] = "defaultValue";

// The largest ring a swept history may have. Stored rings come from presets and states, so a
// larger count or mask is refused rather than allowed to size the rings; SetCapacity caps at it.
inline constexpr int32_t kMaxSweptCapacity = 1 << 20;

// Where the target time of an evaluation falls.
struct SSweptPosition
{
    enum class Kind
    {
        Default,  // no sample answers: the history's default
        Latest,   // at or after the latest sample: that sample as it is
        Between   // between the samples in slots older and newer
    };

    Kind kind = Kind::Default;
    int older = 0;
    int newer = 0;
    // (target - older time) / (newer time - older time); the value is
    // weight * (newer sample - older sample) + older sample.
    double weight = 0.0;
};

// The times and bookkeeping of a ring of samples whose values the owner keeps in a parallel
// ring of the same size. Either empty (no ring: a new history or one emptied by a failed read)
// or sized to a power of two of at least 2, mask being the size minus 1. The valid samples are
// the pointsCount slots ending at the latest one, their times strictly increasing. No lock: one
// thread at a time.
class CSweptRing
{
public:
    // n rounded up to a power of two, at least 2 and at most kMaxSweptCapacity.
    [[nodiscard]] static int32_t RoundCapacity(int32_t n) noexcept;

    // Sizes the times to RoundCapacity(n), all 0, without samples; returns the size.
    int32_t Resize(int32_t n);
    // No ring at all: no times, mask 0, no sample, latest slot 0.
    void Clear() noexcept;

    [[nodiscard]] int32_t GetSize() const noexcept { return static_cast<int32_t>(times.size()); }
    [[nodiscard]] int32_t GetMask() const noexcept { return mask; }
    [[nodiscard]] int32_t GetPointsCount() const noexcept { return pointsCount; }
    [[nodiscard]] double GetPointsPerSecond() const noexcept { return pointsPerSecond; }
    [[nodiscard]] double GetDuration() const noexcept { return duration; }
    void SetDuration(double seconds) noexcept;
    // The slot of the valid sample age samples older than the latest one (0: the latest);
    // age must be below GetPointsCount.
    [[nodiscard]] int32_t GetValidSlot(int32_t age) const noexcept;

    // The slot that a sample at time takes, or -1 when the ring is empty or time is not later
    // than the latest sample's (nothing changes then). The owner stores the sample in the slot.
    [[nodiscard]] int32_t Advance(double time);

    // Where x seconds relative to the latest sample falls. x at or above 0 is the latest
    // sample; before the oldest sample, with one sample only and for NaN, the default.
    [[nodiscard]] SSweptPosition Locate(double x) const noexcept;

    // True when the ring and a parallel ring of sampleCount slots form a usable history: both
    // empty with no sample, or equal power-of-two sizes matching the mask, a latest slot and a
    // count of samples inside the ring, and strictly increasing times of the valid samples.
    [[nodiscard]] bool IsConsistent(size_t sampleCount) const noexcept;

    // The "times" list.
    [[nodiscard]] bool WriteTimes(Serialization::IWriteDataStream& stream) const;
    // The "times" list; false as a list read fails.
    [[nodiscard]] bool ReadTimes(Serialization::IReadDataStream& stream);
    // "currentIndex", "mask", "pointsCount", "duration", "pointsPerSecond", in this order; every
    // write is attempted, true when all succeeded.
    [[nodiscard]] bool WriteNumbers(Serialization::IWriteDataStream& stream) const;
    // The same entries; each one missing from a complete stream becomes 0. True when all five
    // were read.
    [[nodiscard]] bool ReadNumbers(Serialization::IReadDataStream& stream);

private:
    std::vector<double> times;
    int32_t currentIndex = -1;
    int32_t mask = 0;
    int32_t pointsCount = 0;
    double duration = 0.0;
    double pointsPerSecond = 0.0;
};

// The list entries of the swept histories: an Int32 "<item>Count" and one entry "<item><i>" per
// element. Reading resizes the list to the stored count, keeping its first elements, then reads
// every element: false when an element fails on a complete stream, and, without a count, false
// after the current elements were read in place (incremental) or at once (complete). A count
// below 0 or above kMaxSweptCapacity is corrupt: it sizes nothing, fails and leaves the list
// empty, so that the ring no longer fits together whatever the stream.
[[nodiscard]] bool WriteSweptDoubles(Serialization::IWriteDataStream& stream, const char* name,
                                     const char* item, const std::vector<double>& list);
[[nodiscard]] bool ReadSweptDoubles(Serialization::IReadDataStream& stream, const char* name,
                                    const char* item, std::vector<double>& list);

} // namespace Mirren::Math
