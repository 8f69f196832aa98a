// A curve made of two curves and a surface: what a formula of one variable makes of an operator
// whose two operands are curves.
#pragma once

#include "Mirren/Math/Function.h"
#include "Mirren/Math/NFunctionsCombination.h"

namespace Mirren::Math
{

// combineFunction(func1(x), func2(x)). Ownership and storage as for every combination.
class CFunctionsCombination : public TNFunctionsCombination<IFunction>
{
public:
    static constexpr const char* kClassId = "{FA439331-DF20-4e00-8922-1FEEE83F9B39}";

    // The average of the identity with itself, so y = x, made of the shared library objects that
    // it does not own: what the object factory creates, before reading the stored members.
    CFunctionsCombination();
    CFunctionsCombination(IFunction* func1, IFunction* func2, IBinaryFunction* combineFunction,
                          bool owned);
    CFunctionsCombination(const CFunctionsCombination&) = default;
    ~CFunctionsCombination() override = default;

    // func1 is evaluated first, then func2.
    [[nodiscard]] double Evaluate(double x) const override;
    [[nodiscard]] IFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }

protected:
    // A clone of the shared identity curve.
    [[nodiscard]] IFunction* CreateDefaultMember() const override;
};

} // namespace Mirren::Math
