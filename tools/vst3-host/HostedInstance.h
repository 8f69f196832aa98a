// One plug-in instance driven block by block with all of its audio buses, as a host drives one
// track: buffers for every bus, the values chosen before playback, the automation of every block,
// and the plug-in's output parameters kept as they change.
#pragma once

#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"
#include "tools/vst3-host/HostTransport.h"
#include "tools/vst3-host/OutputParameterValues.h"
#include "tools/vst3-host/ParameterSweep.h"
#include "tools/vst3-host/PluginInstance.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Corvex::VST3Host
{

// The host's thread sets up, stops and reads. Process runs on that thread or, while the instance
// is started, on one audio thread of the host's, where it neither allocates nor waits; the host's
// thread may then read the output parameters and deliver them to the controller.
class CHostedInstance
{
public:
    explicit CHostedInstance(std::string name) : name(std::move(name)) {}
    // A run that ends early still stops processing before the plug-in is terminated.
    ~CHostedInstance() { Stop(); }

    [[nodiscard]] const std::string& GetName() const noexcept { return name; }
    [[nodiscard]] CPluginInstance& GetPlugin() noexcept { return plugin; }

    // Creates the instance of classId; it must have an edit controller, since it is set up by
    // parameter names. False with a message otherwise. context as for CPluginInstance::Create.
    [[nodiscard]] bool Create(Steinberg::IPluginFactory& factory, const Steinberg::TUID classId,
                              std::ostream& errors, Steinberg::FUnknown* context = nullptr);
    // The value chosen before playback for the parameter titled title (see SetNamedParameter).
    [[nodiscard]] bool Set(const std::string& title, const std::string& value,
                           std::ostream& errors);
    // Moves the parameter titled title at every block (see CParameterSweep::Add).
    [[nodiscard]] bool Automate(const std::string& title, std::ostream& errors);
    void SetAutomationPeriodMs(int periodMs) noexcept { sweep.SetPeriodMs(periodMs); }
    // What the blocks report of the host's transport (playing, unless set otherwise); set
    // while the instance is not processing.
    void SetTransport(const CHostTransport& newTransport) { transport = newTransport; }
    // Asks for one stereo input bus and outputBuses stereo output buses, activates every bus
    // the plug-in then reports with channels, and starts real-time processing. False with a
    // message when the plug-in refuses.
    [[nodiscard]] bool Start(Steinberg::int32 outputBuses, Steinberg::int32 maxBlock,
                             double sampleRate, std::ostream& errors);
    void Stop();
    // Stops the instance and terminates and releases it, as a host removes a plug-in; its chosen
    // values and automation go with it. Create makes a new one.
    void Remove();

    [[nodiscard]] Steinberg::int32 GetOutputBusCount() const noexcept
    {
        return static_cast<Steinberg::int32>(outputs.size());
    }
    [[nodiscard]] Steinberg::int32 GetInputChannels() const noexcept;
    [[nodiscard]] Steinberg::int32 GetOutputChannels(Steinberg::int32 bus) const noexcept;
    // Channel buffers of at least the block length, filled before Process.
    [[nodiscard]] float* GetInput(Steinberg::int32 channel) noexcept;
    // Channel buffers holding the last block's output.
    [[nodiscard]] const float* GetOutput(Steinberg::int32 bus, Steinberg::int32 channel) const
        noexcept;

    // One block of frames at the project position; the first block carries the chosen values,
    // and every block the automation's. RT: the host's side of the block neither allocates nor
    // waits; the plug-in's process call is a span of the real-time watch.
    void Process(Steinberg::int32 frames, Steinberg::int64 position);
    // Not RT: gives the edit controller the output parameter values the blocks changed since the
    // last call, as a host's UI thread does; returns how many.
    int DeliverOutputValues();

    // The plain value of the output or input parameter titled title: its latest value from the
    // blocks, or the controller's. None when there is no such parameter.
    [[nodiscard]] std::optional<double> ReadParameter(const std::string& title);
    // The same for the first parameter whose title starts with prefix and ends with suffix.
    [[nodiscard]] std::optional<double> ReadParameter(const std::string& prefix,
                                                      const std::string& suffix);

private:
    struct CBus
    {
        std::vector<std::vector<float>> channels;
        std::vector<float*> pointers;
    };

    [[nodiscard]] std::optional<double> ReadParameter(Steinberg::Vst::ParamID id);
    // Buffers of maxBlock samples for every bus of the direction, and what the process call is
    // given of them.
    void SizeBuses(Steinberg::Vst::BusDirection direction, std::vector<CBus>& buses,
                   std::vector<Steinberg::Vst::AudioBusBuffers>& buffers,
                   Steinberg::int32 maxBlock);

    std::string name;
    CPluginInstance plugin;
    CParameterChanges chosenValues;
    CParameterSweep sweep;
    CParameterChanges outputChanges;
    COutputParameterValues outputValues;
    CHostTransport transport{CHostTransport::EState::Playing};
    std::vector<CBus> inputs;
    std::vector<CBus> outputs;
    // What the process call is given of the buses, built with them.
    std::vector<Steinberg::Vst::AudioBusBuffers> inputBuffers;
    std::vector<Steinberg::Vst::AudioBusBuffers> outputBuffers;
    double rate = 0.0;
    bool isStarted = false;
    bool isFirstBlock = true;
};

} // namespace Corvex::VST3Host
