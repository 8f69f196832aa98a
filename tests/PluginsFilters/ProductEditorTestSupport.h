// What the tests that open the product's editor in their own process share: its internals as the
// module builds them.
#pragma once

#include "Mirren/Audio/Plugin/AudioPluginInternalsParams.h"
#include "PluginsFilters/ProductCustomWidgets.h"
#include "PluginsFilters/ProductPlugin.h"

namespace PluginsFilters::Testing
{

// A new mixer and the product's editor (the skin editor with the product's elements; none when
// no skin editor can be made), for new internals, which take both.
[[nodiscard]] inline Mirren::Audio::Plugin::CAudioPluginInternalsParams MakeProductEditorParams()
{
    Mirren::Audio::Plugin::CAudioPluginInternalsParams params;
    params.core = CreateCoreFilter();
    params.gui = CreateEditorGUI();
    return params;
}

} // namespace PluginsFilters::Testing
