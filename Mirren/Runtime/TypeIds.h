// Where a creatable class and an interface keep the ids by which the object factories know them.
// The ids are written into stored data, so they never change once released.
#pragma once

namespace Mirren::Runtime
{

// The ids of T: by default its static constant texts T::kClassId (for a creatable class) and
// T::kInterfaceId (for an interface). A type that cannot carry them (a plain value type, or a
// template instance whose id depends on its arguments) gets a specialisation instead, declared
// next to the type so that every user sees it. Each accessor is instantiated only when used, so
// an interface needs no class id and a class no interface id.
template<typename T>
struct TTypeIds
{
    [[nodiscard]] static constexpr const char* GetClassId() noexcept { return T::kClassId; }
    [[nodiscard]] static constexpr const char* GetInterfaceId() noexcept { return T::kInterfaceId; }
};

// A type registered as its own interface: the class id and the interface id are the same text.
template<const char* kId>
struct TSelfInterfaceTypeIds
{
    [[nodiscard]] static constexpr const char* GetClassId() noexcept { return kId; }
    [[nodiscard]] static constexpr const char* GetInterfaceId() noexcept { return kId; }
};

// The plain value types that stored data may create by id.
inline constexpr char kCharTypeId[] = "{48317915-FFB3-43b3-BE98-21A9441D79C3}";
inline constexpr char kFloatTypeId[] = "{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}";
inline constexpr char kDoubleTypeId[] = "{78341601-E4A6-4c98-88F4-79B2619C9AE1}";

template<>
struct TTypeIds<char> : TSelfInterfaceTypeIds<kCharTypeId>
{
};

template<>
struct TTypeIds<float> : TSelfInterfaceTypeIds<kFloatTypeId>
{
};

template<>
struct TTypeIds<double> : TSelfInterfaceTypeIds<kDoubleTypeId>
{
};

} // namespace Mirren::Runtime
