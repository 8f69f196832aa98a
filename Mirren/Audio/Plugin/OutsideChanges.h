// The input parameters that the host or a learned MIDI controller changed, for the undo history:
// values the musician did not set, which no step of the musician's is to take back.
#pragma once

#include "Mirren/Audio/Plugin/InputValuesSerializers.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Mirren::Audio::Plugin
{

// One note per input parameter, each the last value a change from outside the editor gave it.
// Noted on any thread, the audio thread included (lock-free, no allocation); taken by the undo
// history on its own thread.
class COutsideChanges
{
public:
    // Not RT.
    explicit COutsideChanges(int count);
    COutsideChanges(const COutsideChanges&) = delete;
    COutsideChanges& operator=(const COutsideChanges&) = delete;
    ~COutsideChanges();

    // RT. Input parameter index was given value from outside; an index beyond the count is
    // ignored.
    void Note(int index, double value) noexcept;
    // Not RT. The parameters noted whose value in values is still the one noted, by index; a
    // value something else changed since is no longer the outside's. Every note is forgotten.
    [[nodiscard]] std::vector<int> Take(const InputParamValues& values);
    // Every note forgotten.
    void Forget() noexcept;

private:
    struct CNote
    {
        std::atomic<bool> isNoted{false};
        std::atomic<double> value{0.0};
    };

    const int count;
    const std::unique_ptr<CNote[]> notes;
};

} // namespace Mirren::Audio::Plugin
