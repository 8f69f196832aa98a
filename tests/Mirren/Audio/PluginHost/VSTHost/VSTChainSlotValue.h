// A loaded VST2 module as a plug-ins chain's slot receives it: shared, the test holding one
// reference, already told the owner's rate, block size and channels.
#pragma once

#include "Mirren/Audio/Plugin/CustomPropertyValueContext.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginAdapter.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginLoaders.h"
#include "Mirren/Core/RefCountItem.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace Mirren::Audio::VSTHost::Testing
{

// Loads a module through the property value factory, gives the new value its processing setup and
// puts it behind a reference-counted item, the form a chain's slot takes. The constructor does all
// the work in that order. When loading fails it records a test failure and leaves value null and
// item empty, so a test has to check value before it goes on.
struct CVSTChainSlotValue
{
    CVSTChainSlotValue(const std::string& path, int blockSize, int channels = 2)
    {
        const CVSTPluginPropertyValueFactory factory("Chained", path.c_str(), 0);
        DataModel::Objects::IDynamicPropertyValue* created = factory.Create();
        EXPECT_NE(created, nullptr) << factory.GetLoadFailure();
        if (created == nullptr)
            return;
        Plugin::CCustomPropertyProcessingSetup setup;
        setup.sampleRate = 48000.0;
        setup.maxBlockSize = blockSize;
        setup.inputChannels = channels;
        setup.outputChannels = channels;
        // The setup goes in through this non-const pointer now, since item hands the object out as
        // const.
        value = &dynamic_cast<PluginHost::CAudioPluginPropertyValue&>(*created);
        value->SetProcessingSetup(setup);
        Core::OwnedPtr<const DataModel::Objects::IDynamicPropertyValue> owned(created);
        item = Core::RefCountItemPtr<const DataModel::Objects::IDynamicPropertyValue&>::Adopt(
            Core::MTRefCountItem<const DataModel::Objects::IDynamicPropertyValue&>::Create(
                std::move(owned)));
    }

    // The hosted effect itself, for settings made by hand.
    [[nodiscard]] AEffect* GetEffect() const
    {
        // Null when nothing was loaded, when the value has no plug-in, or when the plug-in is no
        // VST2 adapter.
        auto* adapter = value == nullptr
                            ? nullptr
                            : dynamic_cast<CVSTPluginAdapter*>(value->GetPluginReference().get());
        return adapter == nullptr ? nullptr : adapter->GetEffect();
    }

    // Not owning: it points at the object item keeps alive.
    PluginHost::CAudioPluginPropertyValue* value = nullptr;
    Core::RefCountItemPtr<const DataModel::Objects::IDynamicPropertyValue&> item;
};

} // namespace Mirren::Audio::VSTHost::Testing
