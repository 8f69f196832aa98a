// A constant made of a curve applied to a constant: what a formula makes of a one-argument
// function called on a constant.
#pragma once

#include "Mirren/Core/Ownership.h"
#include "Mirren/Math/Constant.h"
#include "Mirren/Math/Function.h"

namespace Mirren::Math
{

// function(constFunction). Each member carries its own owned flag and is deleted with the
// composition only when owned; a Clone owns clones of both, and after a member is read from a
// stream the composition owns it. An object it does not own is never changed or deleted.
// Evaluation only reads the members; reading and destruction must not overlap with it.
class CConstantComposition : public virtual IConstant
{
public:
    static constexpr const char* kClassId = "{83F37E7C-0ABF-4083-9F35-DD6310CC0951}";

    // The identity of zero, both members owned: what the object factory creates, before reading
    // the stored members.
    CConstantComposition();
    // Holds both objects as given, without cloning, with the same owned flag. Neither may be null.
    CConstantComposition(const IFunction* function, const IConstant* constFunction, bool owned);
    CConstantComposition(const CConstantComposition& other);
    CConstantComposition& operator=(const CConstantComposition&) = delete;
    ~CConstantComposition() override = default;

    [[nodiscard]] const IFunction* GetFunction() const noexcept { return function.GetObject(); }
    [[nodiscard]] const IConstant* GetConstFunction() const noexcept
    {
        return constFunction.GetObject();
    }
    [[nodiscard]] bool IsFunctionOwned() const noexcept { return function.IsOwned(); }
    [[nodiscard]] bool IsConstFunctionOwned() const noexcept { return constFunction.IsOwned(); }

    // constFunction is evaluated first, function then at its value.
    [[nodiscard]] double GetValue() const override;
    [[nodiscard]] IConstant* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    // Writes the members as typed-value records "function" and "constFunction"; both writes are
    // attempted, true only when both succeeded.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads both records. A record that is missing, unreadable or says null leaves its member
    // unchanged on an incremental stream; on a complete stream "function" then becomes the
    // shared identity curve (not owned) and "constFunction" a new zero (owned), and the read
    // fails. True when both were read or the stream is incremental.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    Core::TOwnershipWithClone<const IFunction> function;
    Core::TOwnershipWithClone<const IConstant> constFunction;
};

} // namespace Mirren::Math
