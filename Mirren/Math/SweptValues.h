// The recent history of a value as a curve: the owner's timer adds (time, value) samples, and
// the curve's value at x is the value x seconds before the latest sample (x <= 0).
#pragma once

#include "Mirren/Math/Function.h"
#include "Mirren/Math/SweptRing.h"

#include <cstdint>
#include <vector>

namespace Mirren::Math
{

// A ring of (time, value) samples, times in seconds, each later than the one before. Evaluate(x)
// gives the latest value for x >= 0 and the straight line between the two samples around
// latest time + x for x < 0; with no sample, with one sample and x < 0, or before the oldest
// sample, it gives the default value. No lock: evaluation must not overlap with AddPoint,
// SetCapacity, DeSerialize or destruction on another thread.
class CSweptValues : public virtual IFunction
{
public:
    static constexpr const char* kClassId = "{852FDB81-5DDA-4440-9598-AF98A8CFBC3D}";

    // No ring (AddPoint refuses every sample until SetCapacity), default value 0: what the
    // object factory creates.
    CSweptValues() = default;
    CSweptValues(const CSweptValues&) = default;
    CSweptValues& operator=(const CSweptValues&) = default;
    ~CSweptValues() override = default;

    // Drops every sample and sizes the ring to n rounded up to a power of two, at least 2 and at
    // most kMaxSweptCapacity; every value becomes 0.
    void SetCapacity(int32_t n);
    // Stores the sample, overwriting the oldest one when the ring is full. False, changing
    // nothing, when the ring was never sized or time is not later than the latest sample's.
    [[nodiscard]] bool AddPoint(double time, double value);
    // The span the ring is meant to cover: stored with the history, not used by evaluation.
    void SetDuration(double seconds) noexcept { ring.SetDuration(seconds); }
    // The value given where no sample answers.
    void SetDefaultValue(double value) noexcept { defaultValue = value; }

    // The ring size; 0 while there is no ring.
    [[nodiscard]] int32_t GetCapacity() const noexcept { return ring.GetSize(); }
    [[nodiscard]] int32_t GetPointsCount() const noexcept { return ring.GetPointsCount(); }
    // (samples - 1) / (latest time - oldest time), updated by AddPoint.
    [[nodiscard]] double GetPointsPerSecond() const noexcept { return ring.GetPointsPerSecond(); }
    [[nodiscard]] double GetDuration() const noexcept { return ring.GetDuration(); }
    [[nodiscard]] double GetDefaultValue() const noexcept { return defaultValue; }

    [[nodiscard]] double Evaluate(double x) const override;
    [[nodiscard]] IFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    // "version", the "values" and "times" lists, the ring numbers and "defaultValue"; every write
    // is attempted, true only when all succeeded.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads the stored history. A ring whose counts, mask, latest slot, sample count or sample
    // times do not fit together, or whose lists a complete stream lacks, empties the object (no
    // ring, no sample, default value 0) and the read fails. Otherwise true when every entry was
    // read; a missing entry keeps its value on an incremental stream (true) and becomes 0 on a
    // complete one (false).
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    void Empty() noexcept;

    double defaultValue = 0.0;
    std::vector<double> values;
    CSweptRing ring;
};

} // namespace Mirren::Math
