// The replaceable stand-in surface of formulas, its storage and its registration for creation by
// class id.
#include "Mirren/Math/BinaryFunctionProxy.h"

#include "Mirren/Math/BinaryLibraryFunction.h"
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

[[nodiscard]] const IBinaryFunction* GetDefaultTarget()
{
    return TBinaryFunction<&FunctionsLibrary::Average>::GetInstance();
}

} // namespace

CBinaryFunctionProxy::CBinaryFunctionProxy() : target(GetDefaultTarget(), false) {}

CBinaryFunctionProxy::CBinaryFunctionProxy(const IBinaryFunction* target, bool owned)
    : target(GetDefaultTarget(), false)
{
    SetTarget(target, owned);
}

CBinaryFunctionProxy::CBinaryFunctionProxy(const CBinaryFunctionProxy& other)
    : IBinaryFunction(other), target(other.target->Clone(), true)
{
}

void CBinaryFunctionProxy::SetTarget(const IBinaryFunction* newTarget, bool owned)
{
    if (newTarget == nullptr)
    {
        target.Reset(GetDefaultTarget(), false);
        return;
    }
    target.Reset(newTarget, owned);
}

double CBinaryFunctionProxy::Evaluate(double x, double y) const
{
    return target->Evaluate(x, y);
}

IBinaryFunction* CBinaryFunctionProxy::Clone() const
{
    return new CBinaryFunctionProxy(*this);
}

bool CBinaryFunctionProxy::Serialize(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteObject(kValueEntry, Serialization::CTypeSerializer(target.GetObject()));
}

bool CBinaryFunctionProxy::DeSerialize(Serialization::IReadDataStream& stream)
{
    TOwnershipWithCloneTypeDeSerializer<IBinaryFunction> reader(target);
    if (stream.ReadObject(kValueEntry, reader))
        return true;
    // A missing entry of an incremental stream means "unchanged", as for every stored value.
    if (stream.IsIncremental())
        return true;
    target.Reset(GetDefaultTarget(), false);
    return false;
}

} // namespace Mirren::Math

MIRREN_REGISTER_CLASS(Mirren::Math::CBinaryFunctionProxy, Mirren::Math::IBinaryFunction);
