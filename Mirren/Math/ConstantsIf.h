// The conditional constant: what a formula without variables makes of if(condition, a, b).
#pragma once

#include "Mirren/Math/Constant.h"
#include "Mirren/Math/IfFunction.h"

// a when condition is below or above 0, otherwise (0 of either sign, NaN) b; only the chosen
// operand is evaluated. Ownership and storage as for every conditional function.
class CConstantsIf : public Mirren::Math::TIfFunction<Mirren::Math::IConstant>
{
public:
    static constexpr const char* kClassId = "{549EE09F-9F56-4242-88D7-AE4A6F915E8B}";

    // Three borrowed zeros that live as long as the process, so the value is 0: what the object
    // factory creates, before reading the stored operands.
    CConstantsIf();
    CConstantsIf(Mirren::Math::IConstant* condition, Mirren::Math::IConstant* ifTrue,
                 Mirren::Math::IConstant* ifFalse, bool owned);
    CConstantsIf(const CConstantsIf&) = default;
    ~CConstantsIf() override = default;

    [[nodiscard]] double GetValue() const override { return Choose(); }
    [[nodiscard]] Mirren::Math::IConstant* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }

protected:
    // A new zero.
    [[nodiscard]] Mirren::Math::IConstant* CreateDefaultMember() const override;
};
