// The common part of the combinations: two functions of one kind joined by a surface, whose value
// is combineFunction(func1, func2). Formulas build one for every operator with two operands.
#pragma once

#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Constant.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Serialization/Serialize.h"

namespace Mirren::Math
{

// T is IConstant, IFunction or IBinaryFunction. A combination either owns its three members
// (deletes them with itself, replaces them when reading) or only refers to them (the members
// then belong to somebody who keeps them alive, such as the shared library instances). It never
// deletes, keeps or reads into a member it does not own: reading first takes a clone of each.
// After any DeSerialize it owns all three. A Clone owns clones of all three.
// Evaluation only reads the members; reading and destruction must not overlap with it.
template<class T>
class TNFunctionsCombination : public virtual T
{
public:
    // Holds the three objects as given, without cloning; when owned, they are deleted with the
    // combination and must be three distinct objects. None may be null.
    TNFunctionsCombination(T* func1, T* func2, IBinaryFunction* combineFunction, bool owned);
    // Clones the three members of other; the copy owns them.
    TNFunctionsCombination(const TNFunctionsCombination& other);
    TNFunctionsCombination& operator=(const TNFunctionsCombination&) = delete;
    ~TNFunctionsCombination() override;

    [[nodiscard]] const T* GetFunc1() const noexcept { return func1; }
    [[nodiscard]] const T* GetFunc2() const noexcept { return func2; }
    [[nodiscard]] const IBinaryFunction* GetCombineFunction() const noexcept
    {
        return combineFunction;
    }
    [[nodiscard]] bool IsOwned() const noexcept { return owned; }

    // Writes the three members as typed-value records "func1", "func2" and "combineFunction".
    // Every write is attempted; true only when all three succeeded.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads the three records. A member whose record is missing or unreadable is replaced by its
    // default (CreateDefaultMember, or a clone of the shared Average surface for
    // combineFunction) on a complete stream and kept on an incremental one; a member whose record
    // says null is kept. False only on a complete stream that lacked a readable record.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

protected:
    // A new object standing for a missing operand; the caller owns it.
    [[nodiscard]] virtual T* CreateDefaultMember() const = 0;

    // combineFunction(first, second), the operands' values computed by the caller in that order.
    [[nodiscard]] double Combine(double first, double second) const
    {
        return combineFunction->Evaluate(first, second);
    }

private:
    // Makes every member the combination's own: borrowed members are replaced by clones.
    void TakeOwnership();

    T* func1;
    T* func2;
    IBinaryFunction* combineFunction;
    bool owned;
};

extern template class TNFunctionsCombination<IConstant>;
extern template class TNFunctionsCombination<IFunction>;
extern template class TNFunctionsCombination<IBinaryFunction>;

} // namespace Mirren::Math
