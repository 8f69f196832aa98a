// The plug-in's parameters as the edit controller publishes them: one adapter per parameter,
// writable for the inputs and read-only for the outputs, with the plug-in's plain values readable
// by the audio thread without a lock.
#pragma once

#include "Mirren/Audio/Plugin/AudioPluginInternalsTypes.h"
#include "Mirren/Containers/ValueVector.h"
#include "Mirren/Containers/Vector.h"
#include "MirrenExt/VST3Plugin/VST3ParamAdapter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Steinberg::Vst
{
class IParameterChanges;
} // namespace Steinberg::Vst

namespace Mirren::Audio::Plugin
{
class IMIDICCSetting;
class CMIDICCSetting;
} // namespace Mirren::Audio::Plugin

namespace MirrenExt::VST3Plugin
{

// The adapters of a run of parameter ids from a first id, in the order of the descriptions. Built
// and owned by the edit controller; RefreshHost and SetHandlers on the host's main thread.
class CVST3ParamAdapters
{
public:
    using IConstParamInfos =
        Mirren::Containers::IConstVector<Mirren::DataModel::Objects::IConstParamInfo>;
    using IConstSettings = Mirren::Containers::IConstVector<Mirren::Audio::Plugin::IMIDICCSetting>;

    // Not RT. Adapter j gets id firstId + j, description j and setting j, both borrowed: the
    // descriptions and settings must outlive the adapters. A description without setting (fewer
    // settings than descriptions) gets a linear setting over its own range.
    // areOutputs: the plug-in's read-only outputs, whose changes the host never records.
    CVST3ParamAdapters(const IConstParamInfos& descriptions, const IConstSettings& settings,
                       int32_t firstId, bool areOutputs);
    CVST3ParamAdapters(const CVST3ParamAdapters&) = delete;
    CVST3ParamAdapters& operator=(const CVST3ParamAdapters&) = delete;
    ~CVST3ParamAdapters();

    [[nodiscard]] int GetAdaptersCount() const noexcept
    {
        return static_cast<int>(adapters.size());
    }
    // index within 0..GetAdaptersCount() - 1.
    [[nodiscard]] CVST3ParamAdapter& GetAdapter(int index) const noexcept
    {
        return *adapters[static_cast<size_t>(index)];
    }
    // Null for an index out of range.
    [[nodiscard]] CVST3ParamAdapter* FindAdapter(int index) const noexcept;
    // Stores both (borrowed, null to detach) into every adapter.
    void SetHandlers(Steinberg::Vst::IComponentHandler* handler,
                     Mirren::Audio::Plugin::IThreadUpdateNotifier* notifier) noexcept;
    // Main thread: delivers what the adapters owe the host, in three passes (every owed or
    // running gesture that brought a value begun, every owed value performed, every finished
    // gesture ended), so that a gesture seen only after it ended still reaches the host as
    // begin, value, end, and one that changed nothing not at all. The events raised off the
    // main thread fire in the same passes, before the host calls. True when values were
    // replaced as a whole (a state, a preset): the host must read them again.
    [[nodiscard]] bool RefreshHost();
    // RT: every value the host's copy lacks as one point at offset 0 of the block's output
    // changes, the value the host reads after the block (a host without output changes, or one
    // whose list is full, is owed it still). Nothing to look through while nothing is owed.
    void ReportOwedValues(Steinberg::Vst::IParameterChanges& outputs) noexcept;
    // The host read every value again: nothing is owed to its copy.
    void ForgetOwedValues() noexcept;
    // The plain values; the audio thread reads them without a lock.
    [[nodiscard]] const Mirren::Containers::IConstValueVector<double>& GetPlainValues()
        const noexcept
    {
        return plainValues;
    }
    // Raised after every change of a plain value: unmoved, no value changed.
    [[nodiscard]] const std::atomic<uint64_t>& GetRevision() const noexcept { return revision; }

private:
    class CPlainValues final : public Mirren::Containers::IConstValueVector<double>
    {
    public:
        explicit CPlainValues(const CVST3ParamAdapters& owner) : owner(owner) {}
        [[nodiscard]] int GetCount() const override { return owner.GetAdaptersCount(); }
        // 0 for an index out of range.
        [[nodiscard]] double GetAt(int index) const override;

    private:
        const CVST3ParamAdapters& owner;
    };
    std::vector<std::unique_ptr<Mirren::Audio::Plugin::CMIDICCSetting>> fallbackSettings;
    std::vector<std::unique_ptr<CVST3ParamAdapter>> adapters;
    CPlainValues plainValues{*this};
    std::atomic<uint64_t> revision{0};
    // Raised after an adapter's value became owed to the host's copy.
    std::atomic<bool> anyOwed{false};
};

// The input parameters (id 0 is "Bypass"), writable: the internals' InputParamValues.
class CVST3ParamsAdapter final : public CVST3ParamAdapters,
                                 public Mirren::Audio::Plugin::InputParamValues
{
public:
    using Value =
        Mirren::DataModel::TICaptureObject<double, Mirren::DataModel::Objects::IConstParamInfo>;
    CVST3ParamsAdapter(const IConstParamInfos& descriptions, const IConstSettings& settings,
                       int32_t firstId)
        : CVST3ParamAdapters(descriptions, settings, firstId, false)
    {
    }
    [[nodiscard]] int GetCount() const override { return GetAdaptersCount(); }
    [[nodiscard]] const Value& GetAt(int index) const override { return GetAdapter(index); }
    [[nodiscard]] Value& GetAt(int index) override { return GetAdapter(index); }
};

// The output parameters, read-only: the internals' OutputParamValues.
class CConstVST3ParamsAdapter final : public CVST3ParamAdapters,
                                      public Mirren::Audio::Plugin::OutputParamValues
{
public:
    using Value =
        Mirren::DataModel::TIConstCaptureObject<double, Mirren::DataModel::Objects::IConstParamInfo>;
    CConstVST3ParamsAdapter(const IConstParamInfos& descriptions, const IConstSettings& settings,
                            int32_t firstId)
        : CVST3ParamAdapters(descriptions, settings, firstId, true)
    {
    }
    [[nodiscard]] int GetCount() const override { return GetAdaptersCount(); }
    [[nodiscard]] const Value& GetAt(int index) const override { return GetAdapter(index); }
};

} // namespace MirrenExt::VST3Plugin
