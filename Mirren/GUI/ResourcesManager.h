// The GUI resources of the process: the process-wide graphic resources manager and the cursor
// files, each loaded once per path and shared by every skin.
#pragma once

#include "Mirren/Graphics/GraphicResourcesManager.h"
#include "Mirren/System/CriticalSection.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace Mirren::GUI
{

class ICursor;

// Paths are UTF-8 and compared byte for byte. Any thread.
class IResourcesManager
{
public:
    virtual ~IResourcesManager() = default;
    [[nodiscard]] virtual Graphics::IGraphicResourcesManager& GetGraphicResourcesManager() = 0;
    // A new reference to the cursor file at path, owned by the caller; null for a null or empty
    // path or a file that is no cursor (not remembered: the next request reads it again).
    [[nodiscard]] virtual ICursor* GetCursor(const char* path) = 0;
    // Drops cached resources: the graphic ones as IGraphicResourcesManager::Purge, and every
    // cached cursor (references handed out stay valid).
    virtual void Purge(bool all) = 0;
    // Trims the graphic resources and drops every cached cursor.
    virtual void Trim() = 0;
};

// The process-wide manager. Its lock is taken before the graphic manager's, never after.
class CResourcesManager final : public IResourcesManager
{
public:
    // The process-wide manager, made on first use and destroyed at process exit.
    [[nodiscard]] static IResourcesManager& GetInstance();

    // A manager of its own (the process uses GetInstance).
    CResourcesManager() = default;
    CResourcesManager(const CResourcesManager&) = delete;
    CResourcesManager& operator=(const CResourcesManager&) = delete;
    // Purges everything first.
    ~CResourcesManager() override;

    [[nodiscard]] Graphics::IGraphicResourcesManager& GetGraphicResourcesManager() override
    {
        return graphics;
    }
    [[nodiscard]] ICursor* GetCursor(const char* path) override;
    void Purge(bool all) override;
    void Trim() override;

private:
    struct CPathHash
    {
        [[nodiscard]] std::size_t operator()(const std::string& path) const noexcept;
    };

    std::unordered_map<std::string, std::unique_ptr<ICursor>, CPathHash> cursors;
    Graphics::CGraphicResourcesManager graphics;
    System::CCriticalSection lock;
};

} // namespace Mirren::GUI
