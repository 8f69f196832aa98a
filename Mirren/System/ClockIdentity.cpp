// The clock's identity read from the kernel's boot id, and a random token of this process.
#include "Mirren/System/ClockIdentity.h"

#include <cstdint>
#include <fstream>
#include <random>

namespace Mirren::System
{
namespace
{

// Changes at every boot, and CLOCK_MONOTONIC counts from that boot.
constexpr const char* kBootIdPath = "/proc/sys/kernel/random/boot_id";

[[nodiscard]] std::string ReadBootId()
{
    std::ifstream file(kBootIdPath);
    std::string text;
    if (!file || !std::getline(file, text))
        return {};
    return text;
}

[[nodiscard]] std::string DrawProcessToken()
{
    std::random_device device;
    std::string text;
    for (int part = 0; part < 4; ++part)
    {
        const uint32_t value = device();
        static constexpr char kDigits[] = "0123456789abcdef";
        for (int shift = 28; shift >= 0; shift -= 4)
            text.push_back(kDigits[(value >> shift) & 0xF]);
    }
    return text;
}

} // namespace

const std::string& GetPerformanceCounterIdentity()
{
    static const std::string identity = ReadBootId();
    return identity;
}

const std::string& GetProcessIdentity()
{
    static const std::string identity = DrawProcessToken();
    return identity;
}

} // namespace Mirren::System
