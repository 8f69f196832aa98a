// Ownership, storage and reading of the conditional functions, shared by the three kinds.
#include "Mirren/Math/IfFunction.h"

#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/RuntimeDeSerializer.h"
#include "Mirren/Serialization/TypeSerializer.h"

namespace Mirren::Math
{
namespace
{

// The entries of a stored conditional function, each a typed-value record. Part of every stored
// formula, so they never change.
constexpr char kConditionEntry[] = "func1";
constexpr char kIfTrueEntry[] = "func2";
constexpr char kIfFalseEntry[] = "func3";

template<class U>
[[nodiscard]] U* CloneOrNull(const U* object)
{
    return object == nullptr ? nullptr : object->Clone();
}

} // namespace

template<class T>
TIfFunction<T>::TIfFunction(T* condition, T* ifTrue, T* ifFalse, bool owned)
    : condition(condition), ifTrue(ifTrue), ifFalse(ifFalse), owned(owned)
{
}

template<class T>
TIfFunction<T>::TIfFunction(const TIfFunction& other)
    : T(other), condition(CloneOrNull(other.condition)), ifTrue(CloneOrNull(other.ifTrue)),
      ifFalse(CloneOrNull(other.ifFalse)), owned(true)
{
}

template<class T>
TIfFunction<T>::~TIfFunction()
{
    if (!owned)
        return;
    delete condition;
    delete ifTrue;
    delete ifFalse;
}

template<class T>
void TIfFunction<T>::TakeOwnership()
{
    if (owned)
        return;
    condition = CloneOrNull(condition);
    ifTrue = CloneOrNull(ifTrue);
    ifFalse = CloneOrNull(ifFalse);
    owned = true;
}

template<class T>
bool TIfFunction<T>::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Each write is attempted even after a failure, so that as much as possible is kept.
    const bool wroteCondition =
        stream.WriteObject(kConditionEntry, Serialization::CTypeSerializer(condition));
    const bool wroteIfTrue =
        stream.WriteObject(kIfTrueEntry, Serialization::CTypeSerializer(ifTrue));
    const bool wroteIfFalse =
        stream.WriteObject(kIfFalseEntry, Serialization::CTypeSerializer(ifFalse));
    return wroteCondition && wroteIfTrue && wroteIfFalse;
}

template<class T>
bool TIfFunction<T>::ReadOperand(Serialization::IReadDataStream& stream, const char* name,
                                 T*& slot) const
{
    Serialization::TRuntimeDeSerializer<T> reader(&slot);
    if (stream.ReadObject(name, reader))
        return true;
    if (!stream.IsIncremental())
        slot = CreateDefaultMember();
    return false;
}

template<class T>
void TIfFunction<T>::ReplaceOperand(T*& operand, T* slot, bool wasOwned)
{
    if (slot == nullptr)
    {
        if (!wasOwned)
            operand = CloneOrNull(operand);
        return;
    }
    // The reader never deletes what the slot held before, so an owned operand that the slot no
    // longer holds is deleted here.
    if (wasOwned && operand != slot)
        delete operand;
    operand = slot;
}

template<class T>
bool TIfFunction<T>::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool isIncremental = stream.IsIncremental();
    // An incremental record carries only changes, read into the operands in place: never into
    // objects that somebody else owns (shared library instances above all).
    if (isIncremental)
        TakeOwnership();

    // Owned operands are read in place; borrowed ones are only replaced.
    T* conditionSlot = owned ? condition : nullptr;
    T* ifTrueSlot = owned ? ifTrue : nullptr;
    T* ifFalseSlot = owned ? ifFalse : nullptr;
    const bool hasCondition = ReadOperand(stream, kConditionEntry, conditionSlot);
    const bool hasIfTrue = ReadOperand(stream, kIfTrueEntry, ifTrueSlot);
    const bool hasIfFalse = ReadOperand(stream, kIfFalseEntry, ifFalseSlot);

    const bool wasOwned = owned;
    ReplaceOperand(condition, conditionSlot, wasOwned);
    ReplaceOperand(ifTrue, ifTrueSlot, wasOwned);
    ReplaceOperand(ifFalse, ifFalseSlot, wasOwned);
    owned = true;
    // A missing entry of an incremental stream means "unchanged", as for every stored value.
    return (hasCondition && hasIfTrue && hasIfFalse) || isIncremental;
}

template class TIfFunction<IConstant>;
template class TIfFunction<IFunction>;
template class TIfFunction<IBinaryFunction>;

} // namespace Mirren::Math
