// A constant made of two constants and a surface: what a formula makes of an operator whose two
// operands are constants.
#pragma once

#include "Mirren/Math/Constant.h"
#include "Mirren/Math/NFunctionsCombination.h"

namespace Mirren::Math
{

// combineFunction(func1, func2). Ownership and storage as for every combination.
class CConstantsCombination : public TNFunctionsCombination<IConstant>
{
public:
    static constexpr const char* kClassId = "{5145420A-1DCF-449e-8AC4-0006CF96D0F2}";

    // The average of two zeros, made of shared objects that it does not own: what the object
    // factory creates, before reading the stored members.
    CConstantsCombination();
    CConstantsCombination(IConstant* func1, IConstant* func2, IBinaryFunction* combineFunction,
                          bool owned);
    CConstantsCombination(const CConstantsCombination&) = default;
    ~CConstantsCombination() override = default;

    // func1 is evaluated first, then func2.
    [[nodiscard]] double GetValue() const override;
    [[nodiscard]] IConstant* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }

protected:
    // A constant of value 0.
    [[nodiscard]] IConstant* CreateDefaultMember() const override;
};

} // namespace Mirren::Math
