// The conditional curve: what a formula of one variable makes of if(condition, a, b).
#pragma once

#include "Mirren/Math/Function.h"
#include "Mirren/Math/IfFunction.h"

// a(x) when condition(x) is below or above 0, otherwise (0 of either sign, NaN) b(x); only the
// chosen operand is evaluated. Ownership and storage as for every conditional function.
class CFunctionsIf : public Mirren::Math::TIfFunction<Mirren::Math::IFunction>
{
public:
    static constexpr const char* kClassId = "{73BD765D-A0CB-4069-8B58-A08ABA3A88F7}";

    // The shared identity curve three times, borrowed, so y = x: what the object factory
    // creates, before reading the stored operands.
    CFunctionsIf();
    CFunctionsIf(Mirren::Math::IFunction* condition, Mirren::Math::IFunction* ifTrue,
                 Mirren::Math::IFunction* ifFalse, bool owned);
    CFunctionsIf(const CFunctionsIf&) = default;
    ~CFunctionsIf() override = default;

    [[nodiscard]] double Evaluate(double x) const override { return Choose(x); }
    [[nodiscard]] Mirren::Math::IFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }

protected:
    // A clone of the shared identity curve.
    [[nodiscard]] Mirren::Math::IFunction* CreateDefaultMember() const override;
};
