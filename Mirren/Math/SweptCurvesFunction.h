// The recent history of a curve as a surface: the owner's timer adds (time, curve) samples, and
// the surface's value at (x, y) is the curve of x seconds before the latest sample, at y.
#pragma once

#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Math/SweptRing.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::Math
{

// A ring of (time, curve) samples, times in seconds, each later than the one before; the object
// owns its curves (clones of those given) and its default curve. Evaluate(x, y) gives the
// latest curve at y for x >= 0 and, for x < 0, the straight line between the two curves around
// latest time + x, each taken at y; with no sample, with one sample and x < 0, or before the
// oldest sample, it gives the default curve at y. No lock: evaluation must not overlap with
// AddCurve, SetCapacity, DeSerialize or destruction on another thread.
class CSweptCurvesFunction : public virtual IBinaryFunction
{
public:
    static constexpr const char* kClassId = "{D4E5AB2C-72BD-446e-BC18-BA7745DCA94A}";

    // No ring (AddCurve refuses every sample until SetCapacity), the default curve 0
    // everywhere: what the object factory creates.
    CSweptCurvesFunction();
    // Clones the default curve and every stored curve.
    CSweptCurvesFunction(const CSweptCurvesFunction& other);
    CSweptCurvesFunction& operator=(const CSweptCurvesFunction&) = delete;
    ~CSweptCurvesFunction() override;

    // Deletes every curve and leaves no ring and no sample.
    void ClearCurves() noexcept;
    // Deletes every curve and sizes the ring to n rounded up to a power of two, at least 2 and
    // at most kMaxSweptCapacity, every slot empty; returns the ring size minus 1.
    int32_t SetCapacity(int32_t n);
    // Stores a clone of curve (borrowed), deleting the curve of the oldest sample when the ring
    // is full. False, changing nothing, when curve is null, the ring was never sized or time is
    // not later than the latest sample's.
    [[nodiscard]] bool AddCurve(double time, const IFunction* curve);
    // Replaces the default curve by a clone of curve (borrowed); a null curve is ignored, since
    // evaluation always needs a default.
    void SetDefaultCurve(const IFunction* curve);
    // The span the ring is meant to cover: stored with the history, not used by evaluation.
    void SetDuration(double seconds) noexcept { ring.SetDuration(seconds); }

    // The ring size; 0 while there is no ring.
    [[nodiscard]] int32_t GetCapacity() const noexcept { return ring.GetSize(); }
    [[nodiscard]] int32_t GetPointsCount() const noexcept { return ring.GetPointsCount(); }
    // (samples - 1) / (latest time - oldest time), updated by AddCurve.
    [[nodiscard]] double GetPointsPerSecond() const noexcept { return ring.GetPointsPerSecond(); }
    [[nodiscard]] double GetDuration() const noexcept { return ring.GetDuration(); }
    // Never null; owned by this object.
    [[nodiscard]] const IFunction& GetDefaultCurve() const noexcept { return *defaultCurve; }

    [[nodiscard]] double Evaluate(double x, double y) const override;
    [[nodiscard]] IBinaryFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    // "version", the "values" list of curve records (an empty slot as a null record), the
    // "times" list, the ring numbers and the "defaultValue" record of the default curve; every
    // write is attempted, true only when all succeeded.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads the stored history. Curve records are read into the curves in place when they name
    // the same class; a null record keeps the slot's curve. A ring whose counts, mask, latest
    // slot, sample count or sample times do not fit together, whose samples lack a curve, or
    // whose lists a complete stream lacks or cannot read (a curve of an unknown class, for
    // example), empties the object (no ring, no sample, the default curve 0) and the read fails.
    // Otherwise true when every entry was read; a missing or unreadable entry keeps its value
    // on an incremental stream (true) and on a complete one becomes empty, 0 or the default
    // curve 0 (false).
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    [[nodiscard]] bool HasEveryValidCurve() const noexcept;
    [[nodiscard]] bool ReadDefaultCurve(Serialization::IReadDataStream& stream);
    void Empty();

    std::unique_ptr<IFunction> defaultCurve;
    std::vector<std::unique_ptr<IFunction>> curves;
    CSweptRing ring;
};

} // namespace Mirren::Math
