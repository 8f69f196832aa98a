// Run-time type records: each queryable interface gets one process-wide record of its printable
// name and its interface id, for code that lists or reports interfaces by name (script bindings,
// diagnostics).
#pragma once

#include "Mirren/Runtime/TypeIds.h"

namespace Mirren::Core
{
class IEventProvider;
}

namespace Mirren::Runtime
{

class IRTTypeInfo
{
public:
    // The printable type name, a text of static lifetime.
    [[nodiscard]] virtual const char* GetName() const = 0;
    // The interface id (a brace GUID text), of static lifetime.
    [[nodiscard]] virtual const char* GetId() const = 0;
    virtual ~IRTTypeInfo() {}
};

// The printable name of T: by default its static constant text T::kTypeName. A type that cannot
// carry it (a template instance whose name is chosen for its arguments) gets a specialisation,
// declared next to the type, as TTypeIds does for ids.
template<typename T>
struct TTypeNames
{
    [[nodiscard]] static constexpr const char* GetName() noexcept { return T::kTypeName; }
};

// The event provider's interface lives below this layer and cannot carry a name of its own.
template<>
struct TTypeNames<Core::IEventProvider>
{
    [[nodiscard]] static constexpr const char* GetName() noexcept { return "IEventProvider"; }
};

// The record of the interface T: its name from TTypeNames and its id from TTypeIds.
template<typename T>
class TTypeInfo final : public IRTTypeInfo
{
public:
    // The one record of T, built on first use (safe from any thread) and destroyed at exit.
    [[nodiscard]] static const TTypeInfo& Get()
    {
        static const TTypeInfo instance{};
        return instance;
    }

    TTypeInfo(const TTypeInfo&) = delete;
    TTypeInfo& operator=(const TTypeInfo&) = delete;

    [[nodiscard]] const char* GetName() const override { return TTypeNames<T>::GetName(); }
    [[nodiscard]] const char* GetId() const override { return TTypeIds<T>::GetInterfaceId(); }

private:
    TTypeInfo() = default;
};

} // namespace Mirren::Runtime
