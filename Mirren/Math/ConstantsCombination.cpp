// The combination of constants and its registration for creation by class id.
#include "Mirren/Math/ConstantsCombination.h"

#include "Mirren/Math/BinaryLibraryFunction.h"
#include "Mirren/Runtime/StaticFactory.h"

namespace Mirren::Math
{
namespace
{

// The operands of every combination created by class id until it reads its own: one zero for
// the whole process, never deleted by its users and destroyed at exit.
[[nodiscard]] IConstant* GetSharedZero()
{
    static CConstant zero;
    return &zero;
}

} // namespace

CConstantsCombination::CConstantsCombination()
    : TNFunctionsCombination<IConstant>(GetSharedZero(), GetSharedZero(),
                                        TBinaryFunction<&FunctionsLibrary::Average>::GetInstance(),
                                        false)
{
}

CConstantsCombination::CConstantsCombination(IConstant* func1, IConstant* func2,
                                             IBinaryFunction* combineFunction, bool owned)
    : TNFunctionsCombination<IConstant>(func1, func2, combineFunction, owned)
{
}

double CConstantsCombination::GetValue() const
{
    const double first = GetFunc1()->GetValue();
    const double second = GetFunc2()->GetValue();
    return Combine(first, second);
}

IConstant* CConstantsCombination::Clone() const
{
    return new CConstantsCombination(*this);
}

IConstant* CConstantsCombination::CreateDefaultMember() const
{
    return new CConstant(0.0);
}

} // namespace Mirren::Math

MIRREN_REGISTER_CLASS(Mirren::Math::CConstantsCombination, Mirren::Math::IConstant);
