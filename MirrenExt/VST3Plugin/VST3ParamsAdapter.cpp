// The parameter collections of the edit controller and their deferred host notifications.
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"

#include "Mirren/Audio/Plugin/MIDICCSettingRecord.h"
#include "Mirren/DataModel/ResponseCurve.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace MirrenExt::VST3Plugin
{

// Builds one adapter per description and carries changes to the host along two paths. RefreshHost
// delivers edits and gestures on the main thread, while ReportOwedValues writes values into a
// block's output changes. For the second path the adapters share anyOwed, so a block with nothing
// owed costs one atomic exchange. With 5 descriptions and 3 settings, indices 3 and 4 get linear
// settings kept in fallbackSettings.
CVST3ParamAdapters::CVST3ParamAdapters(const IConstParamInfos& descriptions,
                                       const IConstSettings& settings, int32_t firstId,
                                       bool areOutputs)
{
    const int count = descriptions.GetCount();
    // A negative count would turn into a huge size_t, so it is held at 0.
    adapters.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int index = 0; index < count; ++index)
    {
        const Mirren::DataModel::Objects::IConstParamInfo& description = descriptions.GetAt(index);
        const Mirren::Audio::Plugin::IMIDICCSetting* setting =
            index < settings.GetCount() ? &settings.GetAt(index) : nullptr;
        if (setting == nullptr)
        {
            auto linear = std::make_unique<Mirren::Audio::Plugin::CMIDICCSetting>();
            linear->SetCurve(Mirren::DataModel::kResponseCurveLinear);
            linear->SetMin(description.GetMin());
            linear->SetMax(description.GetMax());
            setting = linear.get();
            // Moves the pointer, not the object, so setting stays valid. The vector is declared
            // before adapters and so destroyed after them, as their borrowed references need.
            fallbackSettings.push_back(std::move(linear));
        }
        adapters.push_back(
            std::make_unique<CVST3ParamAdapter>(firstId + index, description, *setting,
                                                areOutputs, &revision, &anyOwed));
    }
}

// Defined here because the header only forward-declares CMIDICCSetting, and unique_ptr needs the
// complete type to delete it.
CVST3ParamAdapters::~CVST3ParamAdapters() = default;

CVST3ParamAdapter* CVST3ParamAdapters::FindAdapter(int index) const noexcept
{
    if (index < 0 || index >= GetAdaptersCount())
        return nullptr;
    return adapters[static_cast<size_t>(index)].get();
}

void CVST3ParamAdapters::SetHandlers(Steinberg::Vst::IComponentHandler* handler,
                                     Mirren::Audio::Plugin::IThreadUpdateNotifier* notifier)
    noexcept
{
    for (const auto& adapter : adapters)
        adapter->SetHandlers(handler, notifier);
}

bool CVST3ParamAdapters::RefreshHost()
{
    for (const auto& adapter : adapters)
        adapter->BeginEditIfOwed();
    bool isRereadOwed = false;
    // The call stands left of ||: the other way round, the first true would skip delivery for all
    // later adapters.
    for (const auto& adapter : adapters)
        isRereadOwed = adapter->PerformEditIfOwed() || isRereadOwed;
    for (const auto& adapter : adapters)
        adapter->EndEditIfOwed();
    return isRereadOwed;
}

void CVST3ParamAdapters::ReportOwedValues(Steinberg::Vst::IParameterChanges& outputs) noexcept
{
    // Cleared before the adapters are looked at: one owed meanwhile raises it again.
    if (!anyOwed.exchange(false))
        return;
    for (const auto& adapter : adapters)
    {
        // Taken before the value is read, so a change in between is marked owed again, at worst
        // sent twice.
        if (!adapter->TakeHostCopyOwed())
            continue;
        const auto id = static_cast<Steinberg::Vst::ParamID>(adapter->GetId());
        const double value = adapter->GetNormalized();
        Steinberg::int32 index = 0;
        Steinberg::Vst::IParamValueQueue* queue = outputs.addParameterData(id, index);
        if (queue == nullptr || queue->addPoint(0, value, index) != Steinberg::kResultOk)
        {
            // Also raises anyOwed again, which was cleared above; otherwise the next block would
            // return early.
            adapter->OweHostCopy();
            continue;
        }
        adapter->NoteReported(value);
    }
}

void CVST3ParamAdapters::ForgetOwedValues() noexcept
{
    // Cleared before the adapters' marks: the reverse order could wipe the flag of a value newly
    // owed and leave it unsent.
    anyOwed.store(false);
    for (const auto& adapter : adapters)
        adapter->ForgetHostCopyOwed();
}

double CVST3ParamAdapters::CPlainValues::GetAt(int index) const
{
    const CVST3ParamAdapter* adapter = owner.FindAdapter(index);
    return adapter != nullptr ? adapter->GetValue() : 0.0;
}

} // namespace MirrenExt::VST3Plugin
