// Function-valued custom properties: sharing, comparison by identity, storage as a typed-value
// record, and their registration for creation by class id.
#include "Mirren/DataModel/GenericPropertyValueWrapper.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/RuntimeDeSerializer.h"
#include "Mirren/Serialization/TypeDeSerializerTester.h"
#include "Mirren/Serialization/TypeSerializer.h"

#include <memory>

namespace Mirren::DataModel::Objects
{

namespace
{

// Object: the function's typed-value record. Part of every stored property, so it never changes.
constexpr char kFunctionEntry[] = "object";

} // namespace

template<typename T>
GenericPropertyValueWrapper<T>::GenericPropertyValueWrapper(const T& function)
{
    SetFunction(function.Clone());
}

template<typename T>
void GenericPropertyValueWrapper<T>::SetFunction(T* newFunction)
{
    // Empty is a null counted pointer, not an item holding null: GetFunction tests the pointer
    // before it reads the item, and IsEqual finds two empty wrappers equal because both pointers
    // are null.
    if (newFunction == nullptr)
    {
        function.Reset();
        return;
    }
    function = Core::RefCountItemPtr<T&>::Adopt(Core::MTRefCountItem<T&>::Create(newFunction));
}

template<typename T>
const T* GenericPropertyValueWrapper<T>::GetFunction() const noexcept
{
    return function ? &function->Get() : nullptr;
}

template<typename T>
const void* GenericPropertyValueWrapper<T>::GetInterface(const char* id) const
{
    if (id == nullptr)
        return nullptr;
    // IsEqual casts this pointer back to the same class, so it has to leave as exactly that type;
    // a base pointer could have another address under virtual inheritance.
    if (Core::StringEquals(id, kClassId))
        return static_cast<const GenericPropertyValueWrapper*>(this);
    if (Core::StringEquals(id, T::kInterfaceId))
        return GetFunction();
    return nullptr;
}

template<typename T>
void* GenericPropertyValueWrapper<T>::GetInterface(const char* id)
{
    // The const reference selects the const overload; a plain call would pick this one again and
    // recurse without end.
    const GenericPropertyValueWrapper& self = *this;
    return const_cast<void*>(self.GetInterface(id));
}

template<typename T>
bool GenericPropertyValueWrapper<T>::Serialize(Serialization::IWriteDataStream& stream) const
{
    const Serialization::CTypeSerializer record(GetFunction());
    return stream.WriteObject(kFunctionEntry, record);
}

template<typename T>
bool GenericPropertyValueWrapper<T>::DeSerialize(Serialization::IReadDataStream& stream)
{
    Serialization::CTypeDeSerializerTester tester;
    // A first pass over the entry only tells whether a record is there and names a type; the
    // content is read below under the same name.
    const bool hasRecord = stream.ReadObject(kFunctionEntry, tester);
    // An incremental stream leaves out what did not change.
    if (!hasRecord && stream.IsIncremental())
        return true;
    // A record without its type only updates the function: that happens on a copy, since the
    // function in the holder is shared and never changes.
    std::unique_ptr<T> privateCopy;
    // For an empty wrapper, or a record that names its type, no copy is made and the reader starts
    // from null.
    if (hasRecord && stream.IsIncremental() && !tester.HasType() && function)
        privateCopy.reset(function->Get().Clone());
    T* result = privateCopy.get();
    Serialization::TRuntimeDeSerializer<T> reader(&result);
    const bool isRead = stream.ReadObject(kFunctionEntry, reader);
    if (!isRead && !stream.IsIncremental())
        result = nullptr;
    // If the reader kept the pointer, SetFunction takes the copy over, so it is let go here or it
    // would be deleted twice. If the reader put another pointer there, privateCopy still deletes
    // the copy on return.
    if (result == privateCopy.get())
        static_cast<void>(privateCopy.release());
    SetFunction(result);
    return isRead;
}

template<typename T>
IDynamicPropertyValue* GenericPropertyValueWrapper<T>::Clone() const
{
    return new GenericPropertyValueWrapper(*this);
}

template<typename T>
bool GenericPropertyValueWrapper<T>::IsEqual(const IDynamicPropertyValue& other) const
{
    const auto* const wrapper =
        static_cast<const GenericPropertyValueWrapper*>(other.GetInterface(kClassId));
    // The class ids differ by function kind, so a curve wrapper compared with a surface wrapper
    // gets null here.
    return wrapper != nullptr && wrapper->function == function;
}

// The member definitions are visible only here, so each function kind needs its own instantiation,
// along with a class id in the header.
template class GenericPropertyValueWrapper<Math::IFunction>;
template class GenericPropertyValueWrapper<Math::IBinaryFunction>;

} // namespace Mirren::DataModel::Objects

MIRREN_REGISTER_CLASS(
    Mirren::DataModel::Objects::GenericPropertyValueWrapper<Mirren::Math::IFunction>,
    Mirren::DataModel::Objects::IDynamicPropertyValue);
MIRREN_REGISTER_CLASS(
    Mirren::DataModel::Objects::GenericPropertyValueWrapper<Mirren::Math::IBinaryFunction>,
    Mirren::DataModel::Objects::IDynamicPropertyValue);
