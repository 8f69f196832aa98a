// The combination of surfaces and its registration for creation by class id.
#include "Mirren/Math/BinaryFunctionsCombination.h"

#include "Mirren/Math/SharedLibraryFunctions.h"
#include "Mirren/Runtime/StaticFactory.h"

namespace Mirren::Math
{

// Evaluates two surfaces at the same point and feeds their values as x and y to a third. The
// shared average in all three places still gives the plain average: at (2, 4) both operands yield
// 3, and the average of 3 and 3 is 3.
CBinaryFunctionsCombination::CBinaryFunctionsCombination()
    : TNFunctionsCombination<IBinaryFunction>(GetSharedAverage(), GetSharedAverage(),
                                              GetSharedAverage(), false)
{
}

CBinaryFunctionsCombination::CBinaryFunctionsCombination(IBinaryFunction* func1,
                                                         IBinaryFunction* func2,
                                                         IBinaryFunction* combineFunction,
                                                         bool owned)
    : TNFunctionsCombination<IBinaryFunction>(func1, func2, combineFunction, owned)
{
}

// The locals fix the order, which C++ leaves open for call arguments. With a product, a sum and a
// difference as combining surface, (3, 4) gives 12 and 7, then 5.
double CBinaryFunctionsCombination::Evaluate(double x, double y) const
{
    const double first = GetFunc1()->Evaluate(x, y);
    const double second = GetFunc2()->Evaluate(x, y);
    return Combine(first, second);
}

IBinaryFunction* CBinaryFunctionsCombination::Clone() const
{
    return new CBinaryFunctionsCombination(*this);
}

// A clone, because the caller may own and delete the result, which the shared instance must
// survive.
IBinaryFunction* CBinaryFunctionsCombination::CreateDefaultMember() const
{
    return GetSharedAverage()->Clone();
}

} // namespace Mirren::Math

MIRREN_REGISTER_CLASS(Mirren::Math::CBinaryFunctionsCombination, Mirren::Math::IBinaryFunction);
