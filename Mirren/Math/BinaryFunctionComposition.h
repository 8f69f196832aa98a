// A surface made of a curve applied to a surface: what a formula of two variables makes of a
// one-argument function called on a surface.
#pragma once

#include "Mirren/Core/Ownership.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"

namespace Mirren::Math
{

// function(binaryFunction(x, y)). Each member carries its own owned flag and is deleted with the
// composition only when owned; a Clone owns clones of both, and after a member is read from a
// stream the composition owns it. An object it does not own is never changed or deleted.
// Evaluation only reads the members; reading and destruction must not overlap with it.
class CBinaryFunctionComposition : public virtual IBinaryFunction
{
public:
    static constexpr const char* kClassId = "{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}";

    // The identity of the average, z = (x + y) * 0.5, made of the shared library objects that
    // it does not own: what the object factory creates, before reading the stored members.
    CBinaryFunctionComposition();
    // Holds both objects as given, without cloning, with the same owned flag. Neither may be null.
    CBinaryFunctionComposition(const IFunction* function, const IBinaryFunction* binaryFunction,
                               bool owned);
    CBinaryFunctionComposition(const CBinaryFunctionComposition& other);
    CBinaryFunctionComposition& operator=(const CBinaryFunctionComposition&) = delete;
    ~CBinaryFunctionComposition() override = default;

    [[nodiscard]] const IFunction* GetFunction() const noexcept { return function.GetObject(); }
    [[nodiscard]] const IBinaryFunction* GetBinaryFunction() const noexcept
    {
        return binaryFunction.GetObject();
    }
    [[nodiscard]] bool IsFunctionOwned() const noexcept { return function.IsOwned(); }
    [[nodiscard]] bool IsBinaryFunctionOwned() const noexcept { return binaryFunction.IsOwned(); }

    // binaryFunction is evaluated first, function then at its value.
    [[nodiscard]] double Evaluate(double x, double y) const override;
    [[nodiscard]] IBinaryFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    // Writes the members as typed-value records "function" and "binaryFunction"; both writes
    // are attempted, true only when both succeeded.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads both records. A record that is missing, unreadable or says null leaves its member
    // unchanged on an incremental stream; on a complete stream the member then becomes the
    // shared identity curve or the shared Average surface (not owned), and the read fails. True
    // when both were read or the stream is incremental.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    Core::TOwnershipWithClone<const IFunction> function;
    Core::TOwnershipWithClone<const IBinaryFunction> binaryFunction;
};

} // namespace Mirren::Math
