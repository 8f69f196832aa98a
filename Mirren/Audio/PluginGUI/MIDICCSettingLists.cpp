/*
 * Copies a list of controller settings into a vector of records, replacing what the vector held;
 * an empty list leaves it empty.
 */
#include "Mirren/Audio/PluginGUI/MIDICCSettingLists.h"

#include <cstddef>

namespace Mirren::Audio::Plugin
{

void SnapshotMIDICCSettings(const Containers::IConstVector<IMIDICCSetting>& settings,
                            std::vector<CMIDICCSetting>& snapshot)
{
    const int count = settings.GetCount();
    snapshot.clear();
    snapshot.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        snapshot.emplace_back(settings.GetAt(i));
}

} // namespace Mirren::Audio::Plugin
