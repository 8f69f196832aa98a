// The folder menu that every slot action of one configuration shares within the process: a menu
// named "Select" filled from the configured folders by one folder-menu builder, found by the
// builder's configuration key.
#pragma once

#include "Mirren/AppEngine/DirectoryMenuBuilder.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/GUI/Menu.h"

#include <memory>

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::Audio::PluginHost
{

// GUI thread only (the plug-in GUIs of a process share it); only the menu's user of the moment
// writes its path string into the builder.
class CSharedFolderMenu
{
public:
    // A menu named "Select" and a builder over it configured from the attributes
    // ("directories", "file_types", "root_path").
    explicit CSharedFolderMenu(const Containers::IConstNamedAttributes& attributes);
    CSharedFolderMenu(const CSharedFolderMenu&) = delete;
    CSharedFolderMenu& operator=(const CSharedFolderMenu&) = delete;
    ~CSharedFolderMenu();

    [[nodiscard]] GUI::CMenu& GetMenu() noexcept { return menu; }
    [[nodiscard]] AppEngine::CDirectoryMenuBuilder& GetBuilder() noexcept { return builder; }

private:
    GUI::CMenu menu{"Select"};
    AppEngine::CDirectoryMenuBuilder builder{menu};
};

// One user's hold on the shared menu of its configuration: the first hold of a key makes the
// menu and enters it in the process-wide map; the last one to let go removes the entry, detaches
// the builder and deletes the menu.
class CSharedFolderMenuHold
{
public:
    explicit CSharedFolderMenuHold(const Containers::IConstNamedAttributes& attributes);
    CSharedFolderMenuHold(const CSharedFolderMenuHold&) = delete;
    CSharedFolderMenuHold& operator=(const CSharedFolderMenuHold&) = delete;
    ~CSharedFolderMenuHold();

    [[nodiscard]] CSharedFolderMenu& Get() const noexcept { return *shared; }
    [[nodiscard]] const Core::CCharString& GetKey() const noexcept { return key; }

private:
    Core::CCharString key;
    std::shared_ptr<CSharedFolderMenu> shared;
};

// The menu the map holds under key, null when none (for diagnostics and tests).
[[nodiscard]] std::shared_ptr<CSharedFolderMenu> FindSharedFolderMenu(const Core::CCharString& key);

} // namespace Mirren::Audio::PluginHost
