#include "Mirren/Audio/PluginHost/SharedFolderMenu.h"

#include "Mirren/Containers/NamedAttributes.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace Mirren::Audio::PluginHost
{

namespace
{

// The map of the process. The menus themselves are used on the GUI thread; the lock only keeps
// the map whole when plug-in instances come and go on other threads.
struct CSharedFolderMenuMap
{
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<CSharedFolderMenu>> menus;
};

CSharedFolderMenuMap& GetSharedFolderMenuMap()
{
    static CSharedFolderMenuMap map;
    return map;
}

// The map and the one user left.
constexpr long kLastUserCount = 2;

} // namespace

CSharedFolderMenu::CSharedFolderMenu(const Containers::IConstNamedAttributes& attributes)
{
    builder.Configure(attributes);
}

CSharedFolderMenu::~CSharedFolderMenu()
{
    builder.Disconnect();
    menu.Disconnect(true);
}

CSharedFolderMenuHold::CSharedFolderMenuHold(const Containers::IConstNamedAttributes& attributes)
    : key(AppEngine::CDirectoryMenuBuilder::GetConfigurationKey(attributes))
{
    CSharedFolderMenuMap& map = GetSharedFolderMenuMap();
    const std::lock_guard lock(map.mutex);
    std::shared_ptr<CSharedFolderMenu>& entry = map.menus[key.c_str()];
    if (entry == nullptr)
        entry = std::make_shared<CSharedFolderMenu>(attributes);
    shared = entry;
}

CSharedFolderMenuHold::~CSharedFolderMenuHold()
{
    std::shared_ptr<CSharedFolderMenu> last;
    {
        CSharedFolderMenuMap& map = GetSharedFolderMenuMap();
        const std::lock_guard lock(map.mutex);
        if (shared.use_count() <= kLastUserCount)
        {
            const auto found = map.menus.find(key.c_str());
            if (found != map.menus.end() && found->second == shared)
            {
                last = std::move(found->second);
                map.menus.erase(found);
            }
        }
        shared.reset();
    }
    // Deleted outside the lock: the menu's destruction reaches the window system.
    last.reset();
}

std::shared_ptr<CSharedFolderMenu> FindSharedFolderMenu(const Core::CCharString& key)
{
    CSharedFolderMenuMap& map = GetSharedFolderMenuMap();
    const std::lock_guard lock(map.mutex);
    const auto found = map.menus.find(key.c_str());
    return found != map.menus.end() ? found->second : nullptr;
}

} // namespace Mirren::Audio::PluginHost
