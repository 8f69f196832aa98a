// The reference-counted shared curve: sharing, the swap of a newly read function, and its
// registration for creation by class id.
#include "Mirren/Math/FunctionMTRefCountProxy.h"

#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/RuntimeDeSerializer.h"
#include "Mirren/Serialization/TypeDeSerializerTester.h"
#include "Mirren/Serialization/TypeSerializer.h"

#include <memory>

namespace Mirren::Math
{
namespace
{

// The entry of the stored function, a typed-value record. Part of stored effect states, so it
// never changes.
constexpr char kProxiedEntry[] = "value";

using SharedFunctionItem = Core::MTRefCountItem<const IFunction&, Core::OwnedPtr<IFunction>>;

// A new item with one reference that owns function, or null for no function.
[[nodiscard]] Core::IRefCountItem<const IFunction&>* Share(IFunction* function)
{
    if (function == nullptr)
        return nullptr;
    return SharedFunctionItem::Create(function);
}

// Whether the stored value updates the current function in place: an incremental record without
// a class id carries only the entries that changed.
[[nodiscard]] bool ReadsInPlace(Serialization::IReadDataStream& stream)
{
    Serialization::CTypeDeSerializerTester tester;
    if (!stream.ReadObject(kProxiedEntry, tester))
        return false;
    return tester.IsIncremental() && !tester.HasType();
}

} // namespace

CFunctionMTRefCountProxy::CFunctionMTRefCountProxy(IFunction* function) : shared(Share(function))
{
}

CFunctionMTRefCountProxy::CFunctionMTRefCountProxy(const CFunctionMTRefCountProxy& other)
    : IFunction(other), shared(other.shared)
{
    if (shared != nullptr)
        shared->AddRef();
}

CFunctionMTRefCountProxy::~CFunctionMTRefCountProxy()
{
    if (shared != nullptr)
        shared->Release();
}

const IFunction* CFunctionMTRefCountProxy::GetFunction() const noexcept
{
    return shared == nullptr ? nullptr : &shared->Get();
}

double CFunctionMTRefCountProxy::Evaluate(double x) const
{
    if (shared == nullptr)
        return 0.0;
    return shared->Get().Evaluate(x);
}

IFunction* CFunctionMTRefCountProxy::Clone() const
{
    return new CFunctionMTRefCountProxy(*this);
}

bool CFunctionMTRefCountProxy::Serialize(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteObject(kProxiedEntry, Serialization::CTypeSerializer(GetFunction()));
}

bool CFunctionMTRefCountProxy::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool isIncremental = stream.IsIncremental();
    // The shared function is read-only, so an update in place goes into a private copy; it is
    // deleted unless it becomes the new function.
    std::unique_ptr<IFunction> copy;
    if (shared != nullptr && ReadsInPlace(stream))
        copy.reset(shared->Get().Clone());
    IFunction* target = copy.get();
    Serialization::TRuntimeDeSerializer<IFunction> reader(&target);
    const bool isRead = stream.ReadObject(kProxiedEntry, reader);
    if (!isRead && isIncremental)
        return true;
    // A failed read leaves the copy or nothing in target; both mean an empty proxy here.
    if (!isRead)
        target = nullptr;
    if (target != nullptr && target == copy.get())
        static_cast<void>(copy.release());
    // The new item is complete before this proxy refers to it, and the old one is released only
    // afterwards, so the old function stays whole for every other proxy that still refers to it.
    SharedFunction* const previous = shared;
    shared = Share(target);
    if (previous != nullptr)
        previous->Release();
    return isRead;
}

} // namespace Mirren::Math

MIRREN_REGISTER_CLASS(Mirren::Math::CFunctionMTRefCountProxy, Mirren::Math::IFunction);
