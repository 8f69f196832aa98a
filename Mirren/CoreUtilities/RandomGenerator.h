// The random numbers of the script engine and the analysis filters: the 32-bit Mersenne Twister
// (MT19937), so that a sequence is the same on every platform for the same seed.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>

namespace Mirren::CoreUtilities
{

// Seeded once, at construction. Each owner (a script engine, an analysis filter) keeps its own;
// not locked.
class CRandomGenerator
{
public:
    // Seeds from the clock in whole seconds: generators made in the same second give the same
    // sequence.
    CRandomGenerator();
    // A fixed seed, for sequences that must repeat.
    explicit CRandomGenerator(uint32_t seed) noexcept;

    // The clock seed of a time in seconds: the time modulo 2^32 - 1.
    [[nodiscard]] static uint32_t GetClockSeed(std::time_t seconds) noexcept;

    // The next 32-bit output.
    [[nodiscard]] uint32_t NextInt() noexcept;
    // From a to b in single precision; b itself can occur, for the largest outputs.
    [[nodiscard]] float NextFloat(float a, float b) noexcept { return ToFloat(NextInt(), a, b); }
    // From a to b in double precision; the largest output gives b.
    [[nodiscard]] double NextDouble(double a, double b) noexcept
    {
        return ToDouble(NextInt(), a, b);
    }

    // How NextFloat and NextDouble scale one output into the range.
    [[nodiscard]] static float ToFloat(uint32_t output, float a, float b) noexcept;
    [[nodiscard]] static double ToDouble(uint32_t output, double a, double b) noexcept;

private:
    static constexpr int kStateWords = 624;

    // Regenerates all state words at once; the next outputs are read from them in order.
    void Twist() noexcept;

    std::array<uint32_t, kStateWords> state;
    // The next state word to output; kStateWords when the state must be regenerated first.
    int32_t index;
};

} // namespace Mirren::CoreUtilities
