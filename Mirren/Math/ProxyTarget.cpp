// The proxies' target holder, built for the curve and the surface interfaces.
#include "Mirren/Math/ProxyTarget.h"

#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Math/OwnershipWithCloneTypeDeSerializer.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/TypeSerializer.h"

namespace Mirren::Math
{
namespace
{

// The entry of the stored target, a typed-value record. Part of every stored formula, so it
// never changes.
constexpr char kValueEntry[] = "value";

} // namespace

template<class Interface>
TProxyTarget<Interface>::TProxyTarget(DefaultGetter getDefault)
    : getDefault(getDefault), target(getDefault(), false)
{
}

template<class Interface>
TProxyTarget<Interface>::TProxyTarget(const TProxyTarget& other)
    : getDefault(other.getDefault), target(other.target->Clone(), true)
{
}

template<class Interface>
void TProxyTarget<Interface>::Set(const Interface* newTarget, bool owned)
{
    if (newTarget == nullptr)
    {
        target.Reset(getDefault(), false);
        return;
    }
    target.Reset(newTarget, owned);
}

template<class Interface>
bool TProxyTarget<Interface>::Serialize(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteObject(kValueEntry, Serialization::CTypeSerializer(target.GetObject()));
}

template<class Interface>
bool TProxyTarget<Interface>::DeSerialize(Serialization::IReadDataStream& stream)
{
    TOwnershipWithCloneTypeDeSerializer<Interface> reader(target);
    if (stream.ReadObject(kValueEntry, reader))
        return true;
    // A missing entry of an incremental stream means "unchanged", as for every stored value.
    if (stream.IsIncremental())
        return true;
    target.Reset(getDefault(), false);
    return false;
}

template class TProxyTarget<IFunction>;
template class TProxyTarget<IBinaryFunction>;

} // namespace Mirren::Math
