// What MIDI control remembers between blocks: how long each parameter's MIDI gesture stays
// open, and the last control, program and bank values received or sent, so that a value is not
// echoed back to where it came from.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::Plugin
{

// Sized once at construction; the audio thread then reads and writes it without allocating.
// Set-up (under the processing lock) is the only other writer.
class CMIDIControlTables
{
public:
    static constexpr int kChannelsCount = 16;

    // Not RT.
    CMIDIControlTables(int inputParamsCount, int outputParamsCount)
        : holdCounters(static_cast<std::size_t>(std::max(inputParamsCount, 0)), 0),
          lastSentInputCC(holdCounters.size() * kChannelsCount, -1),
          lastOutputCCValues(static_cast<std::size_t>(std::max(outputParamsCount, 0)), -1)
    {
    }

    // Samples a gesture stays open after the last control change; at least 1.
    void SetHoldLength(int32_t samples) noexcept { holdLength = std::max<int32_t>(samples, 1); }
    [[nodiscard]] int32_t GetHoldLength() const noexcept { return holdLength; }
    // RT: opens (or extends) the gesture of input parameter index.
    void Hold(int index) noexcept
    {
        if (index < 0 || static_cast<std::size_t>(index) >= holdCounters.size())
            return;
        int32_t& counter = holdCounters[static_cast<std::size_t>(index)];
        if (counter <= 0)
            ++openGestures;
        counter = holdLength;
    }
    [[nodiscard]] int32_t GetHoldCounter(int index) const noexcept
    {
        return holdCounters[static_cast<std::size_t>(index)];
    }
    [[nodiscard]] int GetInputParamsCount() const noexcept
    {
        return static_cast<int>(holdCounters.size());
    }

    // RT: counts every open gesture down by samples; endGesture(index) for each that closes.
    template<class EndGesture>
    void Advance(int32_t samples, EndGesture&& endGesture) noexcept
    {
        // The counters of thousands of parameters are not read while no gesture is open.
        for (std::size_t index = 0; openGestures > 0 && index < holdCounters.size(); ++index)
        {
            int32_t& counter = holdCounters[index];
            if (counter <= 0)
                continue;
            counter -= samples;
            if (counter < 1)
            {
                counter = 0;
                --openGestures;
                endGesture(static_cast<int>(index));
            }
        }
    }

    // RT: forgets every control value received or sent, so that the next composition sends
    // each value again.
    void ForgetSentControls() noexcept
    {
        std::fill(lastSentInputCC.begin(), lastSentInputCC.end(), -1);
        std::fill(lastOutputCCValues.begin(), lastOutputCCValues.end(), -1);
    }
    // -1 when nothing was received or sent for the parameter on channel (0 to 15).
    [[nodiscard]] int32_t& LastInputCC(int index, int channel) noexcept
    {
        return lastSentInputCC[static_cast<std::size_t>(index) * kChannelsCount +
                               static_cast<std::size_t>(channel)];
    }
    [[nodiscard]] int32_t& LastOutputCC(int index) noexcept
    {
        return lastOutputCCValues[static_cast<std::size_t>(index)];
    }
    [[nodiscard]] int32_t& LastSentProgram(int channel) noexcept
    {
        return lastSentProgram[static_cast<std::size_t>(channel)];
    }
    [[nodiscard]] int32_t& LastSentBank(int channel) noexcept
    {
        return lastSentBank[static_cast<std::size_t>(channel)];
    }

private:
    std::vector<int32_t> holdCounters;
    // How many counters are above 0.
    std::size_t openGestures = 0;
    int32_t holdLength = 1;
    std::vector<int32_t> lastSentInputCC;
    std::vector<int32_t> lastOutputCCValues;
    std::vector<int32_t> lastSentProgram = std::vector<int32_t>(kChannelsCount, -1);
    std::vector<int32_t> lastSentBank = std::vector<int32_t>(kChannelsCount, -1);
};

} // namespace Mirren::Audio::Plugin
