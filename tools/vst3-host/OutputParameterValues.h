// The values a plug-in's blocks give its output parameters, kept as a host keeps them: written by
// the thread that processes without locking or allocating, read by the host and handed by its UI
// thread to the edit controller, which shows them (meters, latencies) in the editor.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <vector>

namespace Corvex::VST3Host
{

// Prepare and Clear on the host's thread while nothing processes; Take on the processing thread;
// Get and Deliver on any one other thread at the same time.
class COutputParameterValues
{
public:
    COutputParameterValues() = default;
    COutputParameterValues(const COutputParameterValues&) = delete;
    COutputParameterValues& operator=(const COutputParameterValues&) = delete;

    // Not RT: one slot for every parameter the controller declares, none holding a value.
    void Prepare(Steinberg::Vst::IEditController& controller);
    // Not RT: no slot any more.
    void Clear() noexcept;

    // RT: keeps the last point of every queue; a queue of a parameter the controller did not
    // declare, or without points, is passed over.
    void Take(Steinberg::Vst::IParameterChanges& changes) noexcept;

    // The latest normalized value the blocks gave the parameter; none when they gave none.
    [[nodiscard]] std::optional<double> Get(Steinberg::Vst::ParamID id) const noexcept;
    // Not RT: gives the controller (setParamNormalized) every value the blocks changed since the
    // last call, as a host's UI thread does. Returns how many it gave.
    int Deliver(Steinberg::Vst::IEditController& controller);

private:
    struct SSlot
    {
        Steinberg::Vst::ParamID id = 0;
        std::atomic<double> value{0.0};
        std::atomic<bool> hasValue{false};
        // Set by Take after the value, taken by Deliver before it reads the value.
        std::atomic<bool> isNew{false};
    };

    // The index of the parameter's slot; the number of slots when it has none.
    [[nodiscard]] size_t FindSlot(Steinberg::Vst::ParamID id) const noexcept;

    // Sorted by id.
    std::vector<SSlot> slots;
};

} // namespace Corvex::VST3Host
