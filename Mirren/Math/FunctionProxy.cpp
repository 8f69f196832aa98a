// The replaceable stand-in curve of formulas, its storage and its registration for creation by
// class id.
#include "Mirren/Math/FunctionProxy.h"

#include "Mirren/Math/LibraryFunction.h"
#include "Mirren/Math/OwnershipWithCloneTypeDeSerializer.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/TypeSerializer.h"

namespace Mirren::Math
{
namespace
{

// The entry of the stored target, a typed-value record. Part of every stored formula, so it
// never changes.
constexpr char kValueEntry[] = "value";

[[nodiscard]] const IFunction* GetDefaultTarget()
{
    return TFunction<&FunctionsLibrary::Identity>::GetInstance();
}

} // namespace

CFunctionProxy::CFunctionProxy() : target(GetDefaultTarget(), false) {}

CFunctionProxy::CFunctionProxy(const IFunction* target, bool owned)
    : target(GetDefaultTarget(), false)
{
    SetTarget(target, owned);
}

CFunctionProxy::CFunctionProxy(const CFunctionProxy& other)
    : IFunction(other), target(other.target->Clone(), true)
{
}

void CFunctionProxy::SetTarget(const IFunction* newTarget, bool owned)
{
    if (newTarget == nullptr)
    {
        target.Reset(GetDefaultTarget(), false);
        return;
    }
    target.Reset(newTarget, owned);
}

double CFunctionProxy::Evaluate(double x) const
{
    return target->Evaluate(x);
}

IFunction* CFunctionProxy::Clone() const
{
    return new CFunctionProxy(*this);
}

bool CFunctionProxy::Serialize(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteObject(kValueEntry, Serialization::CTypeSerializer(target.GetObject()));
}

bool CFunctionProxy::DeSerialize(Serialization::IReadDataStream& stream)
{
    TOwnershipWithCloneTypeDeSerializer<IFunction> reader(target);
    if (stream.ReadObject(kValueEntry, reader))
        return true;
    // A missing entry of an incremental stream means "unchanged", as for every stored value.
    if (stream.IsIncremental())
        return true;
    target.Reset(GetDefaultTarget(), false);
    return false;
}

} // namespace Mirren::Math

MIRREN_REGISTER_CLASS(Mirren::Math::CFunctionProxy, Mirren::Math::IFunction);
