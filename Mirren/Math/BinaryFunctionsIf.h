// The conditional surface: what a formula of two variables makes of if(condition, a, b).
#pragma once

#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/IfFunction.h"

// a(x, y) when condition(x, y) is below or above 0, otherwise (0 of either sign, NaN) b(x, y);
// only the chosen operand is evaluated. Ownership and storage as for every conditional function.
class CBinaryFunctionsIf : public Mirren::Math::TIfFunction<Mirren::Math::IBinaryFunction>
{
public:
    static constexpr const char* kClassId = "{3CBEA486-8961-436A-8448-1A70D5E80E37}";

    // The shared average surface three times, borrowed, so z = (x + y) / 2: what the object
    // factory creates, before reading the stored operands.
    CBinaryFunctionsIf();
    CBinaryFunctionsIf(Mirren::Math::IBinaryFunction* condition,
                       Mirren::Math::IBinaryFunction* ifTrue,
                       Mirren::Math::IBinaryFunction* ifFalse, bool owned);
    CBinaryFunctionsIf(const CBinaryFunctionsIf&) = default;
    ~CBinaryFunctionsIf() override = default;

    [[nodiscard]] double Evaluate(double x, double y) const override { return Choose(x, y); }
    [[nodiscard]] Mirren::Math::IBinaryFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }

protected:
    // A clone of the shared average surface.
    [[nodiscard]] Mirren::Math::IBinaryFunction* CreateDefaultMember() const override;
};
