// The global model's state file: read at load, replaced whole after each change.
#include "Mirren/Audio/PluginGUI/GlobalModelAutoLoadSaveUtility.h"

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Serialization/XmlDataObject.h"
#include "Mirren/System/Path.h"

#include <tinyxml2.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace Mirren::Audio::Plugin
{

namespace GlobalModelStateFile
{

constexpr const char* kRootName = "Global";
// Written beside the state file and renamed over it once complete, so that a failed save never
// leaves a truncated file where the stored settings were.
constexpr const char* kSavingSuffix = ".saving";

bool RenameOver(const char* temporary, const char* target)
{
    return std::rename(temporary, target) == 0;
}

using FileReplacer = CGlobalModelAutoLoadSaveUtility::FileReplacer;
std::atomic<FileReplacer> replacer{nullptr};

// The file's name without its folder and without its last extension.
std::string StemOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// A state document that can tell whether a file it read was one: another root is another file.
class CStateDocument final : public Serialization::CXmlDataObject
{
public:
    CStateDocument() : CXmlDataObject(kRootName) {}

    [[nodiscard]] bool HasStateRoot() const
    {
        const tinyxml2::XMLElement* root = GetDocument().RootElement();
        return root != nullptr && std::strcmp(root->Name(), kRootName) == 0;
    }
};

} // namespace GlobalModelStateFile

CGlobalModelAutoLoadSaveUtility::CGlobalModelAutoLoadSaveUtility(AppEngine::ISkinModel& model,
                                                                 const char* path)
    : model(model), stateFilePath(path)
{
    const char* id = model.GetId();
    entryName = Core::CCharString(
        id[0] != '\0' ? id : GlobalModelStateFile::StemOf(stateFilePath.c_str()).c_str());
    Load();
    model.GetPersistentChangeEvent().AddListener(stateChangedCommand);
}

CGlobalModelAutoLoadSaveUtility::~CGlobalModelAutoLoadSaveUtility()
{
    model.GetPersistentChangeEvent().RemoveListener(stateChangedCommand);
}

void CGlobalModelAutoLoadSaveUtility::SetFileReplacer(FileReplacer replacer) noexcept
{
    GlobalModelStateFile::replacer.store(replacer);
}

void CGlobalModelAutoLoadSaveUtility::Load()
{
    GlobalModelStateFile::CStateDocument document;
    const std::string path = System::ToSystemPath(stateFilePath.c_str());
    // A missing, broken or foreign file leaves the model at its defaults.
    if (!document.LoadFile(path.c_str()) || !document.HasStateRoot())
        return;
    static_cast<void>(document.ReadObject(entryName.c_str(), model));
}

bool CGlobalModelAutoLoadSaveUtility::Save()
{
    Serialization::CXmlDataObject document(GlobalModelStateFile::kRootName);
    if (!document.WriteObject(entryName.c_str(), model))
        return false;
    const std::string target = System::ToSystemPath(stateFilePath.c_str());
    const std::string temporary = target + GlobalModelStateFile::kSavingSuffix;
    GlobalModelStateFile::FileReplacer replace = GlobalModelStateFile::replacer.load();
    if (replace == nullptr)
        replace = &GlobalModelStateFile::RenameOver;
    if (!document.SaveFile(temporary.c_str()) || !replace(temporary.c_str(), target.c_str()))
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

void CGlobalModelAutoLoadSaveUtility::OnStateChanged()
{
    // Saved at once: nothing else would write it before the process ends.
    static_cast<void>(Save());
}

} // namespace Mirren::Audio::Plugin
