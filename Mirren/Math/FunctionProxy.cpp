// The replaceable stand-in curve of formulas and its registration for creation by class id.
#include "Mirren/Math/FunctionProxy.h"

#include "Mirren/Math/LibraryFunction.h"
#include "Mirren/Runtime/StaticFactory.h"

namespace Mirren::Math
{
namespace
{

// Forwards evaluation and storage to a target holder, which is given this function as its source
// of a fallback curve. Because the holder supplies a curve even when none was set, the methods
// below use it without a null check.
[[nodiscard]] const IFunction* GetDefaultTarget()
{
    return TFunction<&FunctionsLibrary::Identity>::GetInstance();
}

} // namespace

CFunctionProxy::CFunctionProxy() : target(&GetDefaultTarget) {}

CFunctionProxy::CFunctionProxy(const IFunction* newTarget, bool owned) : target(&GetDefaultTarget)
{
    // The holder starts on the fallback, so a null newTarget still leaves a curve to evaluate.
    target.Set(newTarget, owned);
}

CFunctionProxy::CFunctionProxy(const CFunctionProxy& other) : IFunction(other), target(other.target) {}

void CFunctionProxy::SetTarget(const IFunction* newTarget, bool owned)
{
    target.Set(newTarget, owned);
}

double CFunctionProxy::Evaluate(double x) const
{
    return target.Get()->Evaluate(x);
}

IFunction* CFunctionProxy::Clone() const
{
    // The copy constructor clones the target, so the new proxy does not depend on the lifetime of
    // a borrowed one.
    return new CFunctionProxy(*this);
}

bool CFunctionProxy::Serialize(Serialization::IWriteDataStream& stream) const
{
    return target.Serialize(stream);
}

bool CFunctionProxy::DeSerialize(Serialization::IReadDataStream& stream)
{
    return target.DeSerialize(stream);
}

} // namespace Mirren::Math

MIRREN_REGISTER_CLASS(Mirren::Math::CFunctionProxy, Mirren::Math::IFunction);
