// The shape of the reference-counted protocol objects that data transfer and drag and drop pass
// between windows: interface ids, result codes and the base every such interface derives from.
#pragma once

#include <cstdint>

namespace Platform
{

// A result: negative values are failures; 0 and the positive values are kinds of success.
using HResult = std::int32_t;

// Result codes, with the values the framework's callers compare against.
namespace Hr
{
inline constexpr HResult Ok = 0x00000000;
inline constexpr HResult False = 0x00000001;
inline constexpr HResult NoInterface = static_cast<HResult>(0x80004002u);
inline constexpr HResult Pointer = static_cast<HResult>(0x80004003u);
inline constexpr HResult Fail = static_cast<HResult>(0x80004005u);
inline constexpr HResult Unexpected = static_cast<HResult>(0x8000FFFFu);
inline constexpr HResult OutOfMemory = static_cast<HResult>(0x8007000Eu);
inline constexpr HResult InvalidArgument = static_cast<HResult>(0x80070057u);
inline constexpr HResult ClassNotRegistered = static_cast<HResult>(0x80040154u);
inline constexpr HResult NoAggregation = static_cast<HResult>(0x80040110u);
// Data transfer.
inline constexpr HResult BadFormat = static_cast<HResult>(0x80040064u);
inline constexpr HResult BadMediumKind = static_cast<HResult>(0x80040069u);
inline constexpr HResult BadClipboardFormat = static_cast<HResult>(0x8004006Au);
inline constexpr HResult BadAspect = static_cast<HResult>(0x8004006Bu);
inline constexpr HResult MediumFull = static_cast<HResult>(0x80030070u);
inline constexpr HResult AdviseNotSupported = static_cast<HResult>(0x80040003u);
inline constexpr HResult SameFormat = 0x00040130;
// Drag and drop.
inline constexpr HResult Drop = 0x00040100;
inline constexpr HResult Cancel = 0x00040101;
inline constexpr HResult UseDefaultCursors = 0x00040102;
inline constexpr HResult NotRegistered = static_cast<HResult>(0x80040100u);
inline constexpr HResult AlreadyRegistered = static_cast<HResult>(0x80040101u);
inline constexpr HResult InvalidWindow = static_cast<HResult>(0x80040102u);
} // namespace Hr

[[nodiscard]] inline constexpr bool Succeeded(HResult result) noexcept
{
    return result >= 0;
}

// Names an interface: 128 bits in the usual four groups.
struct CInterfaceId
{
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};
    friend bool operator==(const CInterfaceId&, const CInterfaceId&) = default;
};

// The base every protocol object derives from. An object starts with one reference, held by
// whoever made it; Release of the last reference destroys it, so that nobody deletes such an
// object directly. Objects of this kind are used on one thread, the one that made them.
class IRefObject
{
public:
    // The id of this base: every object answers it.
    static constexpr CInterfaceId kId{0x00000000, 0x0000, 0x0000,
        {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    // Writes the object seen as the interface of that id to object, with one more reference;
    // Hr::NoInterface (object null) when the object has no such interface, Hr::Pointer when
    // object itself is null.
    virtual HResult QueryInterface(const CInterfaceId& id, void** object) = 0;
    // Both answer the new count.
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    // Only Release destroys.
    virtual ~IRefObject() {}
};

} // namespace Platform
