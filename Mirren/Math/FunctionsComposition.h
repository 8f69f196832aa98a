// A curve made of a chain of curves: what a formula makes of a one-argument function called on a
// curve, and what effects build to run a value through several response curves in turn.
#pragma once

#include "Mirren/Math/NFunctionsAggregate.h"

namespace Mirren::Math
{

// fn-1(... f1(f0(x))): the first entry is innermost, null entries are skipped, and an empty
// chain gives x. Ownership and storage as for every aggregate.
class CFunctionsComposition : public TNFunctionsAggregate<IFunction>
{
public:
    static constexpr const char* kClassId = "{C6B18AB7-10C4-46c3-975E-91255060ECA9}";

    // No entry, not owning: what the object factory creates, before reading the stored entries.
    CFunctionsComposition() : CFunctionsComposition(0, false) {}
    CFunctionsComposition(int count, bool owned) : TNFunctionsAggregate<IFunction>(count, owned)
    {
    }
    CFunctionsComposition(const CFunctionsComposition&) = default;
    ~CFunctionsComposition() override = default;

    [[nodiscard]] double Evaluate(double x) const override;
    [[nodiscard]] CFunctionsComposition* Copy() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
};

} // namespace Mirren::Math
