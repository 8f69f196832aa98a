// The common part of the conditional functions: if(condition, a, b) of formulas, choosing between
// two operands of one kind by the value of a third.
#pragma once

#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Constant.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Serialization/Serialize.h"

namespace Mirren::Math
{

// T is IConstant, IFunction or IBinaryFunction. A conditional function either owns its three
// operands (deletes them with itself, replaces them when reading) or only refers to them (their
// owner keeps them alive, such as the shared library instances). It never deletes or reads into
// an operand it does not own: reading first takes clones. After any DeSerialize, and in a Clone,
// it owns all three. An owning conditional function needs three distinct operands.
// Evaluation only reads the operands; reading and destruction must not overlap with it.
template<class T>
class TIfFunction : public virtual T
{
public:
    // Holds the three objects as given, without cloning. A null operand is stored as null and
    // evaluates as 0.
    TIfFunction(T* condition, T* ifTrue, T* ifFalse, bool owned);
    // Clones the three operands of other; the copy owns them.
    TIfFunction(const TIfFunction& other);
    TIfFunction& operator=(const TIfFunction&) = delete;
    ~TIfFunction() override;

    [[nodiscard]] const T* GetCondition() const noexcept { return condition; }
    [[nodiscard]] const T* GetIfTrue() const noexcept { return ifTrue; }
    [[nodiscard]] const T* GetIfFalse() const noexcept { return ifFalse; }
    [[nodiscard]] bool IsOwned() const noexcept { return owned; }

    // Writes the operands as typed-value records "func1" (condition), "func2" (if true) and
    // "func3" (if false); a null operand as a null record. Every write is attempted; true only
    // when all three succeeded.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads the three records. An operand whose record is missing or unreadable becomes a default
    // operand (CreateDefaultMember) on a complete stream and stays on an incremental one; an
    // operand whose record says null stays. False only on a complete stream that lacked a
    // readable record.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

protected:
    // A new object standing for a missing operand; the caller owns it.
    [[nodiscard]] virtual T* CreateDefaultMember() const = 0;

    // The if-true operand at args when the condition there is below or above 0, otherwise (0 of
    // either sign, NaN) the if-false operand. Only the chosen operand is evaluated.
    template<class... Args>
    [[nodiscard]] double Choose(Args... args) const
    {
        const double test = ValueOf(condition, args...);
        if (test < 0.0 || test > 0.0)
            return ValueOf(ifTrue, args...);
        return ValueOf(ifFalse, args...);
    }

private:
    [[nodiscard]] static double ValueOf(const IConstant* operand)
    {
        return operand == nullptr ? 0.0 : operand->GetValue();
    }
    [[nodiscard]] static double ValueOf(const IFunction* operand, double x)
    {
        return operand == nullptr ? 0.0 : operand->Evaluate(x);
    }
    [[nodiscard]] static double ValueOf(const IBinaryFunction* operand, double x, double y)
    {
        return operand == nullptr ? 0.0 : operand->Evaluate(x, y);
    }

    // Makes every operand the object's own: borrowed operands are replaced by clones.
    void TakeOwnership();
    // Reads the record under name into the slot, which holds the operand when it is owned; a
    // complete stream without a readable record puts a default operand in the slot.
    [[nodiscard]] bool ReadOperand(Serialization::IReadDataStream& stream, const char* name,
                                   T*& slot) const;
    // Puts what the slot holds in place of the operand. An empty slot (the record said null, or
    // an incremental stream left it alone) keeps the operand; a kept borrowed operand is cloned
    // when the object is about to own its operands.
    void ReplaceOperand(T*& operand, T* slot, bool wasOwned);

    T* condition;
    T* ifTrue;
    T* ifFalse;
    bool owned;
};

extern template class TIfFunction<IConstant>;
extern template class TIfFunction<IFunction>;
extern template class TIfFunction<IBinaryFunction>;

} // namespace Mirren::Math
