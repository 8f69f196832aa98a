// A surface that stands in for another one, its target, which can be replaced at any time:
// formulas put one at every call of a two-argument name that the user binds to a surface later.
#pragma once

#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/ProxyTarget.h"

namespace Mirren::Math
{

// z = target(x, y): the surface counterpart of CFunctionProxy. The target is either owned
// (deleted when replaced or with the proxy) or borrowed (its owner keeps it alive while the proxy
// uses it); a shared library instance is always borrowed. The proxy always has a target: without
// one it falls back to the shared average surface. No lock: replacing, reading and destroying
// must not overlap with an evaluation on another thread.
class CBinaryFunctionProxy : public virtual IBinaryFunction
{
public:
    static constexpr const char* kClassId = "{3F409A8F-20F5-4531-80DA-99441215C125}";

    // The shared average surface, borrowed: what the object factory creates.
    CBinaryFunctionProxy();
    // target with the given owned flag; a null target gives the shared average surface,
    // borrowed.
    CBinaryFunctionProxy(const IBinaryFunction* target, bool owned);
    // Owns a clone of other's target.
    CBinaryFunctionProxy(const CBinaryFunctionProxy& other);
    CBinaryFunctionProxy& operator=(const CBinaryFunctionProxy&) = delete;
    ~CBinaryFunctionProxy() override = default;

    // Forwards to target from now on. The previous target is deleted when it was owned and is
    // not target itself. A null target gives the shared average surface, borrowed.
    void SetTarget(const IBinaryFunction* target, bool owned);
    [[nodiscard]] const IBinaryFunction* GetTarget() const noexcept { return target.Get(); }
    [[nodiscard]] bool IsTargetOwned() const noexcept { return target.IsOwned(); }

    [[nodiscard]] double Evaluate(double x, double y) const override;
    [[nodiscard]] IBinaryFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    // Writes the target as the typed-value record "value".
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads "value"; the proxy then owns what it read, and a borrowed target is never changed.
    // A record that is missing, unreadable or says null leaves the target unchanged on an
    // incremental stream; on a complete stream the proxy goes back to the shared average
    // surface and the read fails. True when the record was read or the stream is incremental.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    TProxyTarget<IBinaryFunction> target;
};

} // namespace Mirren::Math
