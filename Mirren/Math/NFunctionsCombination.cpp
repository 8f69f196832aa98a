// Ownership, storage and reading of the combinations, shared by the three kinds.
#include "Mirren/Math/NFunctionsCombination.h"

#include "Mirren/Math/BinaryLibraryFunction.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/RuntimeDeSerializer.h"
#include "Mirren/Serialization/TypeSerializer.h"

namespace Mirren::Math
{
namespace
{

// The entries of a stored combination, each a typed-value record. Part of every stored formula,
// so they never change.
constexpr char kFunc1Entry[] = "func1";
constexpr char kFunc2Entry[] = "func2";
constexpr char kCombineFunctionEntry[] = "combineFunction";

template<class U>
[[nodiscard]] U* CloneMemberOrNull(const U* object)
{
    return object == nullptr ? nullptr : object->Clone();
}

// Reads the record under name into slot, which holds the current member (or null).
template<class U>
[[nodiscard]] bool ReadMember(Serialization::IReadDataStream& stream, const char* name, U*& slot)
{
    Serialization::TRuntimeDeSerializer<U> reader(&slot);
    return stream.ReadObject(name, reader);
}

// Puts what the slot holds in place of an owned member. An empty slot (the record said null, or
// nothing could be read) keeps the member; the reader never deletes what the slot held before,
// so a member that the slot no longer holds is deleted here.
template<class U>
void ReplaceOwnedMember(U*& member, U* slot)
{
    if (slot == nullptr || slot == member)
        return;
    delete member;
    member = slot;
}

} // namespace

template<class T>
TNFunctionsCombination<T>::TNFunctionsCombination(T* func1, T* func2,
                                                  IBinaryFunction* combineFunction, bool owned)
    : func1(func1), func2(func2), combineFunction(combineFunction), owned(owned)
{
}

template<class T>
TNFunctionsCombination<T>::TNFunctionsCombination(const TNFunctionsCombination& other)
    : T(other), func1(CloneMemberOrNull(other.func1)), func2(CloneMemberOrNull(other.func2)),
      combineFunction(CloneMemberOrNull(other.combineFunction)), owned(true)
{
}

template<class T>
TNFunctionsCombination<T>::~TNFunctionsCombination()
{
    if (!owned)
        return;
    delete func1;
    delete func2;
    delete combineFunction;
}

template<class T>
void TNFunctionsCombination<T>::TakeOwnership()
{
    if (owned)
        return;
    func1 = CloneMemberOrNull(func1);
    func2 = CloneMemberOrNull(func2);
    combineFunction = CloneMemberOrNull(combineFunction);
    owned = true;
}

template<class T>
bool TNFunctionsCombination<T>::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Each write is attempted even after a failure, so that as much as possible is kept.
    const bool wroteFunc1 = stream.WriteObject(kFunc1Entry, Serialization::CTypeSerializer(func1));
    const bool wroteFunc2 = stream.WriteObject(kFunc2Entry, Serialization::CTypeSerializer(func2));
    const bool wroteCombineFunction =
        stream.WriteObject(kCombineFunctionEntry, Serialization::CTypeSerializer(combineFunction));
    return wroteFunc1 && wroteFunc2 && wroteCombineFunction;
}

template<class T>
bool TNFunctionsCombination<T>::DeSerialize(Serialization::IReadDataStream& stream)
{
    // A record of the member's class is read into the member in place, and a member that a
    // record leaves alone stays: neither may happen to an object somebody else owns (a shared
    // library instance above all), so the combination reads into clones of its own.
    TakeOwnership();
    const bool isIncremental = stream.IsIncremental();

    T* slot1 = func1;
    const bool hasFunc1 = ReadMember(stream, kFunc1Entry, slot1);
    if (!hasFunc1 && !isIncremental)
        slot1 = CreateDefaultMember();

    T* slot2 = func2;
    const bool hasFunc2 = ReadMember(stream, kFunc2Entry, slot2);
    if (!hasFunc2 && !isIncremental)
        slot2 = CreateDefaultMember();

    IBinaryFunction* slot3 = combineFunction;
    const bool hasCombineFunction = ReadMember(stream, kCombineFunctionEntry, slot3);
    if (!hasCombineFunction && !isIncremental)
        slot3 = TBinaryFunction<&FunctionsLibrary::Average>::GetInstance()->Clone();

    ReplaceOwnedMember(func1, slot1);
    ReplaceOwnedMember(func2, slot2);
    ReplaceOwnedMember(combineFunction, slot3);
    return (hasFunc1 && hasFunc2 && hasCombineFunction) || isIncremental;
}

template class TNFunctionsCombination<IConstant>;
template class TNFunctionsCombination<IFunction>;
template class TNFunctionsCombination<IBinaryFunction>;

} // namespace Mirren::Math
