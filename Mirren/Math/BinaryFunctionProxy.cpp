// The replaceable stand-in surface of formulas and its registration for creation by class id.
#include "Mirren/Math/BinaryFunctionProxy.h"

#include "Mirren/Math/BinaryLibraryFunction.h"
#include "Mirren/Runtime/StaticFactory.h"

namespace Mirren::Math
{
namespace
{

// Passes evaluation and storage on to one replaceable target. Each constructor hands this function
// to the target holder as its source for the fallback surface, so a proxy is usable from creation,
// and SetTarget or DeSerialize can change the target later.
[[nodiscard]] const IBinaryFunction* GetAverageTarget()
{
    return TBinaryFunction<&FunctionsLibrary::Average>::GetInstance();
}

} // namespace

CBinaryFunctionProxy::CBinaryFunctionProxy() : target(&GetAverageTarget) {}

// Starts on the fallback, then goes through the same Set as SetTarget, so null is treated alike in
// both.
CBinaryFunctionProxy::CBinaryFunctionProxy(const IBinaryFunction* newTarget, bool owned) : target(&GetAverageTarget)
{
    target.Set(newTarget, owned);
}

CBinaryFunctionProxy::CBinaryFunctionProxy(const CBinaryFunctionProxy& other) : IBinaryFunction(other), target(other.target) {}

void CBinaryFunctionProxy::SetTarget(const IBinaryFunction* newTarget, bool owned)
{
    target.Set(newTarget, owned);
}

// Needs no null check because a target is always present. It is fetched on each call, so a
// replacement counts from the next evaluation.
double CBinaryFunctionProxy::Evaluate(double x, double y) const
{
    return target.Get()->Evaluate(x, y);
}

IBinaryFunction* CBinaryFunctionProxy::Clone() const
{
    return new CBinaryFunctionProxy(*this);
}

bool CBinaryFunctionProxy::Serialize(Serialization::IWriteDataStream& stream) const
{
    return target.Serialize(stream);
}

bool CBinaryFunctionProxy::DeSerialize(Serialization::IReadDataStream& stream)
{
    return target.DeSerialize(stream);
}

} // namespace Mirren::Math

MIRREN_REGISTER_CLASS(Mirren::Math::CBinaryFunctionProxy, Mirren::Math::IBinaryFunction);
