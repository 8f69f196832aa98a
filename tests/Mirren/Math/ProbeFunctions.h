// Function objects for the tests of holders of functions: each counts its evaluations and its
// deletions in counters that the test owns, so a test sees which operands were evaluated and
// which objects a holder deleted. Their class id is registered nowhere.
#pragma once

#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Constant.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Serialization/DataStream.h"

namespace Mirren::Math::Testing
{

inline constexpr char kProbeClassId[] = "{0B5E55ED-0000-4000-8000-00000000BEEF}";

// What the probes report to; clones report to the same counters.
struct SProbeCounters
{
    int evaluations = 0;
    int deletions = 0;
};

// The shared part: a value, the counters, no stored content.
template<class Interface>
class TProbe : public virtual Interface
{
public:
    TProbe(double value, SProbeCounters& counters) noexcept : value(value), counters(counters) {}
    TProbe(const TProbe& other) noexcept
        : Interface(other), value(other.value), counters(other.counters)
    {
    }
    TProbe& operator=(const TProbe&) = delete;
    ~TProbe() override { ++counters.deletions; }

    [[nodiscard]] const char* GetTypeId() const override { return kProbeClassId; }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream&) override { return true; }

protected:
    [[nodiscard]] double Count() const noexcept
    {
        ++counters.evaluations;
        return value;
    }

private:
    double value;
    SProbeCounters& counters;
};

// value + x.
class CProbeCurve : public TProbe<IFunction>
{
public:
    using TProbe::TProbe;
    [[nodiscard]] double Evaluate(double x) const override { return Count() + x; }
    [[nodiscard]] IFunction* Clone() const override { return new CProbeCurve(*this); }
};

// value.
class CProbeConstant : public TProbe<IConstant>
{
public:
    using TProbe::TProbe;
    [[nodiscard]] double GetValue() const override { return Count(); }
    [[nodiscard]] IConstant* Clone() const override { return new CProbeConstant(*this); }
};

// value + x + y.
class CProbeSurface : public TProbe<IBinaryFunction>
{
public:
    using TProbe::TProbe;
    [[nodiscard]] double Evaluate(double x, double y) const override { return Count() + x + y; }
    [[nodiscard]] IBinaryFunction* Clone() const override { return new CProbeSurface(*this); }
};

} // namespace Mirren::Math::Testing
