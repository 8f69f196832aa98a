// A curve that stands in for another one, its target, which can be replaced at any time: formulas
// put one at every call of a function name that the user binds to a curve later.
#pragma once

#include "Mirren/Math/Function.h"
#include "Mirren/Math/ProxyTarget.h"

namespace Mirren::Math
{

// y = target(x). The target is either owned (deleted when replaced or with the proxy) or
// borrowed (its owner keeps it alive while the proxy uses it); a shared library instance is
// always borrowed. The proxy always has a target: without one it falls back to the shared
// identity curve. No lock: replacing, reading and destroying must not overlap with an
// evaluation on another thread.
class CFunctionProxy : public virtual IFunction
{
public:
    static constexpr const char* kClassId = "{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}";

    // The shared identity curve, borrowed: what the object factory creates.
    CFunctionProxy();
    // target with the given owned flag; a null target gives the shared identity curve, borrowed.
    CFunctionProxy(const IFunction* target, bool owned);
    // Owns a clone of other's target.
    CFunctionProxy(const CFunctionProxy& other);
    CFunctionProxy& operator=(const CFunctionProxy&) = delete;
    ~CFunctionProxy() override = default;

    // Forwards to target from now on. The previous target is deleted when it was owned and is
    // not target itself. A null target gives the shared identity curve, borrowed.
    void SetTarget(const IFunction* target, bool owned);
    [[nodiscard]] const IFunction* GetTarget() const noexcept { return target.Get(); }
    [[nodiscard]] bool IsTargetOwned() const noexcept { return target.IsOwned(); }

    [[nodiscard]] double Evaluate(double x) const override;
    [[nodiscard]] IFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    // Writes the target as the typed-value record "value".
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads "value"; the proxy then owns what it read, and a borrowed target is never changed.
    // A record that is missing, unreadable or says null leaves the target unchanged on an
    // incremental stream; on a complete stream the proxy goes back to the shared identity curve
    // and the read fails. True when the record was read or the stream is incremental.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    TProxyTarget<IFunction> target;
};

} // namespace Mirren::Math
