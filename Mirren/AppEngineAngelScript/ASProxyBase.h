// The script face of one model object: scripts never hold model objects, only proxies that keep
// pointers to the object's interfaces and lose them when the model goes away.
#pragma once

#include <cstdint>

namespace Mirren::AppEngineAngelScript
{

class CASProxyPool;

// The kind of a proxy: which script type of the namespace "Mn" it is and which proxy class.
// Stored data never holds it, but the codes follow the probing order of GetProxyKind.
enum class ProxyKind : int32_t
{
    Object = 0,
    Param = 1,
    ConstParam = 2,
    String = 3,
    ConstString = 4,
    Curve = 5,
    ConstCurve = 6,
    Surface = 7,
    ConstSurface = 8,
    Property = 9,
    ConstProperty = 10,
    Group = 11,
    ConstGroup = 12,
    Action = 13,
    Collection = 14,
    Event = 15,
};

// A proxy lives in a block of its pool, followed by its member slots, and is freed only with the
// pool (never alone, never by delete). A plain CASProxyBase is an "Object": reference counting
// and identity only. Used on the thread that runs the skin's scripts; counting is atomic.
class CASProxyBase
{
public:
    static constexpr ProxyKind kKind = ProxyKind::Object;

    // Appends the proxy to the pool's list.
    explicit CASProxyBase(CASProxyPool& pool);
    CASProxyBase(const CASProxyBase&) = delete;
    CASProxyBase& operator=(const CASProxyBase&) = delete;

    // Forgets the model object: every later operation that needs it raises "Dead object access".
    // A proxy never attaches again.
    virtual void Detach() {}
    // Releases what the proxy owns; the pool frees the memory.
    virtual ~CASProxyBase() = default;

    [[nodiscard]] ProxyKind GetKind() const noexcept { return kind; }
    [[nodiscard]] CASProxyPool& GetPool() const noexcept { return *pool; }

protected:
    CASProxyBase(CASProxyPool& pool, ProxyKind kind);

private:
    const ProxyKind kind;
    CASProxyPool* const pool;
};

} // namespace Mirren::AppEngineAngelScript
