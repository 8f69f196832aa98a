// Shared values that the mixer's audio thread lets go of: their last reference may free them, so
// they are released later, on a thread that may free.
#pragma once

#include "Mirren/Audio/DSP/FilterProperties.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace PluginsFilters
{

// A fixed ring of held references between one thread that retires (the audio thread) and one
// that releases (where the host reads outputs, and the destructor). Retiring never allocates,
// frees or waits; a full ring refuses, and the reference stays with the retiring thread.
class CNetMixerRetiredValues
{
public:
    // Values are replaced a few at a time, between two reads of the outputs.
    static constexpr int32_t kCapacity = 32;

    CNetMixerRetiredValues() = default;
    CNetMixerRetiredValues(const CNetMixerRetiredValues&) = delete;
    CNetMixerRetiredValues& operator=(const CNetMixerRetiredValues&) = delete;
    // Releases what is still retired.
    ~CNetMixerRetiredValues() { ReleaseAll(); }

    // RT: takes over the caller's reference on value (null: nothing to take, true). False when
    // the ring is full (no outputs read for a long while): the reference stays the caller's,
    // who keeps the value until a later try; it is never released here.
    [[nodiscard]] bool Retire(Mirren::Audio::DSP::SharedCustomProperty* value) noexcept;
    // RT: whether the next Retire succeeds. Only the releasing thread frees room meanwhile, so
    // a true answer holds for the retiring thread.
    [[nodiscard]] bool HasRoom() const noexcept;
    // Not RT: releases every value retired so far. One caller at a time (the host's output
    // reads are serialised by the plug-in's outputs lock).
    void ReleaseAll() noexcept;
    // How many values wait for release.
    [[nodiscard]] int32_t GetCount() const noexcept;

private:
    std::array<Mirren::Audio::DSP::SharedCustomProperty*, kCapacity> values{};
    // Counters of retired and of released values; a slot is written only while it is free.
    std::atomic<uint32_t> retiredCount{0};
    std::atomic<uint32_t> releasedCount{0};
};

} // namespace PluginsFilters
