// The chain of curves and its registration for creation by class id.
#include "Mirren/Math/FunctionsComposition.h"

#include "Mirren/Runtime/StaticFactory.h"

namespace Mirren::Math
{

double CFunctionsComposition::Evaluate(double x) const
{
    double value = x;
    for (const IFunction* function : GetFunctions())
    {
        if (function != nullptr)
            value = function->Evaluate(value);
    }
    return value;
}

CFunctionsComposition* CFunctionsComposition::Copy() const
{
    return new CFunctionsComposition(*this);
}

} // namespace Mirren::Math

MIRREN_REGISTER_CLASS(Mirren::Math::CFunctionsComposition, Mirren::Math::IFunction);
