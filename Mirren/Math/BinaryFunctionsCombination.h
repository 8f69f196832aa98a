// A surface made of two surfaces and a third one that joins their values: what a formula of two
// variables makes of an operator whose two operands are surfaces.
#pragma once

#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/NFunctionsCombination.h"

namespace Mirren::Math
{

// combineFunction(func1(x, y), func2(x, y)). Ownership and storage as for every combination.
class CBinaryFunctionsCombination : public TNFunctionsCombination<IBinaryFunction>
{
public:
    static constexpr const char* kClassId = "{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}";

    // The shared Average surface in all three places, so z = (x + y) * 0.5, not owned: what the
    // object factory creates, before reading the stored members.
    CBinaryFunctionsCombination();
    CBinaryFunctionsCombination(IBinaryFunction* func1, IBinaryFunction* func2,
                                IBinaryFunction* combineFunction, bool owned);
    CBinaryFunctionsCombination(const CBinaryFunctionsCombination&) = default;
    ~CBinaryFunctionsCombination() override = default;

    // func1 is evaluated first, then func2.
    [[nodiscard]] double Evaluate(double x, double y) const override;
    [[nodiscard]] IBinaryFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }

protected:
    // A clone of the shared Average surface.
    [[nodiscard]] IBinaryFunction* CreateDefaultMember() const override;
};

} // namespace Mirren::Math
