// A curve that shares one read-only function between threads by reference count: effects hand
// each processing thread its own cheap copy, and a new stored value swaps in a new function
// without ever changing the one that other copies are evaluating.
#pragma once

#include "Mirren/Core/RefCountItem.h"
#include "Mirren/Math/Function.h"

namespace Mirren::Math
{

// y = f(x) for the shared function f, or 0.0 when the proxy is empty. A Clone or copy refers to
// the same function (nothing is copied but the reference); the function is deleted with the last
// proxy that refers to it, on whichever thread that happens. Each thread uses its own proxy: one
// proxy object has no lock, so its DeSerialize and destruction must not overlap with its
// Evaluate; to hand the function to another thread, give that thread a Clone.
class CFunctionMTRefCountProxy : public virtual IFunction
{
public:
    static constexpr const char* kClassId = "{3E3CADA2-B8CD-4360-AF31-5DD582AC4DF4}";

    // Takes ownership of function; null (the default, and what the object factory creates) gives
    // an empty proxy.
    explicit CFunctionMTRefCountProxy(IFunction* function = nullptr);
    // Refers to other's function, if any.
    CFunctionMTRefCountProxy(const CFunctionMTRefCountProxy& other);
    CFunctionMTRefCountProxy& operator=(const CFunctionMTRefCountProxy&) = delete;
    ~CFunctionMTRefCountProxy() override;

    // The shared function, null when empty. It must not be changed, and lives as long as this
    // proxy refers to it.
    [[nodiscard]] const IFunction* GetFunction() const noexcept;

    // Allocates nothing and takes no lock, so the audio thread may call it.
    [[nodiscard]] double Evaluate(double x) const override;
    // Not RT: allocates the new proxy, which shares the function.
    [[nodiscard]] IFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    // Writes the function as the typed-value record "value" ("isNull" true when empty).
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads "value" into a new function and swaps it in; the old one stays alive for the other
    // proxies that refer to it. An incremental record without a class id updates a copy of the
    // current function. "isNull" empties the proxy. A missing or unreadable record keeps the
    // proxy as it was on an incremental stream and empties it on a complete one, where the read
    // fails. True when the record was read or the stream is incremental.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    using SharedFunction = Core::IRefCountItem<const IFunction&>;

    // Holds one reference, or null when empty.
    SharedFunction* shared = nullptr;
};

} // namespace Mirren::Math
