/*
 * Keeps two process-wide registrations: a mutex-guarded list pairing a type name with a factory
 * maker, and one atomic pointer to the editor service maker. The list getter returns a copy, so a
 * caller can walk it and run the makers without holding the lock. Both live in function-local
 * statics, built on first use, so a module can register during its own static initialisation.
 */
#include "Mirren/Audio/PluginGUI/HostedSlotActionTypes.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace Mirren::Audio::Plugin
{

namespace
{

struct CHostedSlotActionTypeTable
{
    std::mutex lock;
    std::vector<CHostedSlotActionType> types;
};

CHostedSlotActionTypeTable& GetHostedSlotActionTypeTable()
{
    static CHostedSlotActionTypeTable table;
    return table;
}

std::atomic<HostedSlotEditorServiceMaker>& GetEditorServiceMakerSlot()
{
    static std::atomic<HostedSlotEditorServiceMaker> maker{nullptr};
    return maker;
}

} // namespace

void SetHostedSlotActionType(const char* typeName, HostedSlotActionFactoryMaker maker)
{
    if (typeName == nullptr || *typeName == '\0')
        return;
    CHostedSlotActionTypeTable& table = GetHostedSlotActionTypeTable();
    const std::lock_guard<std::mutex> guard(table.lock);
    for (auto entry = table.types.begin(); entry != table.types.end(); ++entry)
    {
        // Names match by text, not by address; a known name keeps its position and just gets the
        // new maker.
        if (std::strcmp(entry->typeName, typeName) != 0)
            continue;
        if (maker != nullptr)
            entry->maker = maker;
        else
            table.types.erase(entry);
        // erase invalidates entry, so the loop must not go on.
        return;
    }
    if (maker != nullptr)
        table.types.push_back({typeName, maker});
}

std::vector<CHostedSlotActionType> GetHostedSlotActionTypes()
{
    CHostedSlotActionTypeTable& table = GetHostedSlotActionTypeTable();
    const std::lock_guard<std::mutex> guard(table.lock);
    return table.types;
}

void SetHostedSlotEditorServiceMaker(HostedSlotEditorServiceMaker maker)
{
    GetEditorServiceMakerSlot().store(maker);
}

HostedSlotEditorServiceMaker GetHostedSlotEditorServiceMaker()
{
    return GetEditorServiceMakerSlot().load();
}

} // namespace Mirren::Audio::Plugin
