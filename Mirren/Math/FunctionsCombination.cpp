// The combination of curves and its registration for creation by class id.
#include "Mirren/Math/FunctionsCombination.h"

#include "Mirren/Math/SharedLibraryFunctions.h"
#include "Mirren/Runtime/StaticFactory.h"

namespace Mirren::Math
{

// Evaluates two curves at the same x and merges the two results through a surface held by the base
// class. A default object borrows shared library instances, hence the false flag: owning them
// would delete objects that others use.
CFunctionsCombination::CFunctionsCombination()
    : TNFunctionsCombination<IFunction>(GetSharedIdentity(), GetSharedIdentity(),
                                        TBinaryFunction<&FunctionsLibrary::Average>::GetInstance(),
                                        false)
{
}

CFunctionsCombination::CFunctionsCombination(IFunction* func1, IFunction* func2,
                                             IBinaryFunction* combineFunction, bool owned)
    : TNFunctionsCombination<IFunction>(func1, func2, combineFunction, owned)
{
}

double CFunctionsCombination::Evaluate(double x) const
{
    const double first = GetFunc1()->Evaluate(x);
    const double second = GetFunc2()->Evaluate(x);
    // With the default members, x = 3 gives 3 and 3, whose average is 3 again.
    return Combine(first, second);
}

IFunction* CFunctionsCombination::Clone() const
{
    return new CFunctionsCombination(*this);
}

IFunction* CFunctionsCombination::CreateDefaultMember() const
{
    // A separate object, so that changing or deleting the member cannot touch the shared curve.
    return GetSharedIdentity()->Clone();
}

} // namespace Mirren::Math

MIRREN_REGISTER_CLASS(Mirren::Math::CFunctionsCombination, Mirren::Math::IFunction);
