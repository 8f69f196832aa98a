/*
 * Decides which skin file a plug-in editor builds and keeps that choice in step with the global
 * setting, the saved GUI state and the preset's modified flag. A load settles skinFile in
 * TakeSkinToLoad and then asks the host to build it; after a failed build, RecoverAfterSkinError
 * goes through the user's pick, the global skin and the factory skin. The waiting and the posted
 * form of the load share these steps, and isRecoveryPending tells a posted recovery whether it
 * still has work. The host builds whatever skinFile holds, so the path must be set before
 * BuildSkin is called.
 */
#include "Mirren/Audio/PluginGUI/PluginSkinChoice.h"

#include "Mirren/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/DataModel/MetadataKeys.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/System/FileSystem.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace Mirren::Audio::Plugin
{

namespace
{

constexpr char kCouldNotLoadSkin[] =
    "Could not load skin. Please choose a valid skin file or cancel to load default.";
constexpr char kCouldNotLoadChosenSkin[] =
    "Could not load skin. Please choose a valid skin file or cancel.";
constexpr char kCouldNotLoadFactorySkin[] =
    "Could not load factory default skin. Please reinstall the software.";
constexpr int32_t kGUIStateVersion = 1;

// Presets carry no zoom: it belongs to the user's screen, not to the sound.
bool IsPresetContext(const Containers::IConstNamedAttributes* attributes)
{
    if (attributes == nullptr)
        return false;
    const char* context = attributes->GetValue(DataModel::kApplicativeContextAttribute);
    return context != nullptr && std::strcmp(context, "Preset") == 0;
}

// A preset file's stream, the default preset's included.
bool IsPresetFileContext(const Containers::IConstNamedAttributes* attributes)
{
    if (attributes == nullptr)
        return false;
    const char* context = attributes->GetValue(DataModel::kApplicativeContextAttribute);
    return context != nullptr &&
           (std::strcmp(context, "Preset") == 0 || std::strcmp(context, "Init") == 0);
}

// Takes ownership of text, which must come from new char[] because it is released with delete[].
// The buffer is gone on return, so target has to hold its own copy; a null text leaves target
// empty.
void AssignOwnedText(Core::CCharString& target, char* text)
{
    const std::unique_ptr<char[]> owned(text);
    target = owned ? owned.get() : "";
}

} // namespace

CPluginSkinChoice::CPluginSkinChoice(IPluginSkinChoiceHost& host) : host(host) {}

void CPluginSkinChoice::SetSources(IAudioPluginDefaultSettings* newSettings,
                                   const IAudioPluginDataPath* newPaths, const char* newDataFolder)
{
    // Both pointers are kept as they are, so the objects must outlive this one or be replaced by
    // another call.
    settings = newSettings;
    paths = newPaths;
    dataFolder = newDataFolder;
}

bool CPluginSkinChoice::LoadSkin()
{
    // Asking here answers a recovery still waiting.
    isRecoveryPending = false;
    TakeSkinToLoad();
    if (!host.BuildSkin())
    {
        host.ShowSkinError(kCouldNotLoadSkin);
        if (!RecoverAfterSkinError())
            return false;
    }
    // The recovery may have ended on another file than the global setting names, so the setting is
    // compared once a skin shows.
    FollowShownDefaultSkin();
    return true;
}

bool CPluginSkinChoice::LoadSkinWithoutWaiting()
{
    TakeSkinToLoad();
    if (!host.BuildSkin())
    {
        // The flag takes the result of the post: a second failure posts nothing while one waits,
        // and a post that failed leaves the flag clear for the next attempt.
        if (!isRecoveryPending)
            isRecoveryPending = host.PostSkinRecovery();
        return false;
    }
    isRecoveryPending = false;
    FollowShownDefaultSkin();
    return true;
}

void CPluginSkinChoice::RunSkinRecovery()
{
    if (!isRecoveryPending)
        return;
    // Still pending while the box waits for its answer: one recovery at a time.
    host.OpenSkinError(kCouldNotLoadSkin, [this] { FinishSkinRecovery(); });
}

void CPluginSkinChoice::FinishSkinRecovery()
{
    // A successful load or CancelSkinRecovery may have cleared the flag while the box was open;
    // the answer then changes nothing.
    if (!isRecoveryPending)
        return;
    isRecoveryPending = false;
    if (RecoverAfterSkinError())
        FollowShownDefaultSkin();
}

void CPluginSkinChoice::TakeSkinToLoad()
{
    // The global path is looked up again even when the flag is already set, so a changed setting
    // is picked up by the next load. A preset whose own file has vanished turns into a user of the
    // global skin here.
    if (skinFile.IsEmpty() || isUsingDefaultSkin || !System::FileExists(skinFile.c_str()))
    {
        GetGlobalSkinPath(skinFile);
        isUsingDefaultSkin = true;
    }
}

bool CPluginSkinChoice::RecoverAfterSkinError()
{
    if (ChooseSkinFile())
        return true;
    // With the global skin already in use this step is skipped and the factory skin comes next.
    // Past this block the flag is set either way, which lets FollowShownDefaultSkin store the
    // factory path as the global one.
    if (!isUsingDefaultSkin)
    {
        isUsingDefaultSkin = true;
        GetGlobalSkinPath(skinFile);
        if (host.BuildSkin())
            return true;
    }
    GetFactoryDefaultSkinPath(skinFile);
    if (host.BuildSkin())
        return true;
    host.ShowSkinError(kCouldNotLoadFactorySkin);
    return false;
}

void CPluginSkinChoice::FollowShownDefaultSkin()
{
    if (!isUsingDefaultSkin)
        return;
    // Starts as a copy of skinFile: without settings GetGlobalSkinPath leaves it alone, the two
    // compare equal and nothing is stored.
    Core::CCharString global(skinFile);
    GetGlobalSkinPath(global);
    if (global.Differs(skinFile))
        SetGlobalSkinPath(skinFile.c_str());
}

bool CPluginSkinChoice::ChooseSkinFile()
{
    Core::CCharString initialPath(skinFile);
    if (!System::FileExists(initialPath.c_str()))
        initialPath.Clear();
    for (;;)
    {
        const char* title =
            isUsingDefaultSkin ? "Choose global skin" : "Choose skin for current preset";
        Core::CCharString chosen;
        if (!host.AskForSkinFile(title, initialPath.c_str(), chosen))
            return false;
        // Overwritten by each pick, even one that fails to build. After a cancel, skinFile may
        // therefore hold a file that is not shown, and callers must restore or replace it.
        skinFile = chosen;
        if (host.BuildSkin())
            return true;
        host.ShowSkinError(kCouldNotLoadChosenSkin);
    }
}

void CPluginSkinChoice::ScheduleSkinReload()
{
    if (isReloadPending)
        return;
    // Zoom and scale changes made before the posted command runs share one reload, which reads
    // their latest values.
    isReloadPending = host.PostSkinReload();
}

void CPluginSkinChoice::RunScheduledReload()
{
    // Cleared before the load, so a change arriving while its dialogs are open can post another
    // reload.
    isReloadPending = false;
    static_cast<void>(LoadSkin());
}

void CPluginSkinChoice::GetGlobalSkinPath(Core::CCharString& path) const
{
    if (settings == nullptr)
        return;
    AssignOwnedText(path, settings->GetSkinFile());
    if (!System::FileExists(path.c_str()))
        GetFactoryDefaultSkinPath(path);
}

void CPluginSkinChoice::GetFactoryDefaultSkinPath(Core::CCharString& path) const
{
    if (settings != nullptr)
        AssignOwnedText(path, settings->GetDefaultSkinFile());
}

void CPluginSkinChoice::SetGlobalSkinPath(const char* path)
{
    if (settings == nullptr)
        return;
    settings->SetSkinFile(path);
    settings->Save();
}

void CPluginSkinChoice::MarkSkinChanged(bool skipWhenBusy)
{
    host.SetModified(true);
    if (host.HasHistory() && !(skipWhenBusy && host.IsHistoryBusy()))
        host.RecordUndoStep();
}

void CPluginSkinChoice::ChooseSkinForPreset()
{
    const Core::CCharString rememberedPath(skinFile);
    const bool rememberedFlag = isUsingDefaultSkin;
    // Cleared before the dialog opens, because ChooseSkinFile takes its title from this flag.
    isUsingDefaultSkin = false;
    bool isLoaded = ChooseSkinFile();
    if (!isLoaded && skinFile.Differs(rememberedPath))
    {
        skinFile = rememberedPath;
        isLoaded = LoadSkin();
    }
    if (!isLoaded)
    {
        isUsingDefaultSkin = rememberedFlag;
        return;
    }
    isUsingDefaultSkin = false;
    MarkSkinChanged(true);
}

void CPluginSkinChoice::UseSkinFile(const char* path)
{
    skinFile = path;
    // Must precede LoadSkin: with the flag still set, TakeSkinToLoad would replace the given path
    // with the global one.
    isUsingDefaultSkin = false;
    if (LoadSkin())
        MarkSkinChanged(false);
}

void CPluginSkinChoice::SaveAsGlobalSkin()
{
    if (settings == nullptr)
        return;
    host.SetModified(!isUsingDefaultSkin);
    isUsingDefaultSkin = true;
    Core::CCharString global;
    // Compares with the stored setting itself, not with GetGlobalSkinPath, whose factory fallback
    // would hide a stored path that no longer exists.
    AssignOwnedText(global, settings->GetSkinFile());
    if (global.Differs(skinFile))
        SetGlobalSkinPath(skinFile.c_str());
}

void CPluginSkinChoice::UseGlobalSkin()
{
    if (isUsingDefaultSkin)
        return;
    isUsingDefaultSkin = true;
    const Core::CCharString previous(skinFile);
    GetGlobalSkinPath(skinFile);
    // When the preset's own file is also the global one, the flag alone changes: no build, no
    // modified mark, no undo step.
    if (skinFile.Equals(previous))
        return;
    static_cast<void>(LoadSkin());
    MarkSkinChanged(true);
}

void CPluginSkinChoice::ReloadSkinNow()
{
    isFullReload = true;
    ScheduleSkinReload();
}

bool CPluginSkinChoice::TakeFullReload() noexcept
{
    // Read and cleared together, so one request makes one build a full reload.
    const bool wasFull = isFullReload;
    isFullReload = false;
    return wasFull;
}

void CPluginSkinChoice::SetScaleFactor(double factor)
{
    if (factor == scaleFactor)
        return;
    scaleFactor = factor;
    ScheduleSkinReload();
}

void CPluginSkinChoice::SetZoomPercent(double percent)
{
    const double newZoom = percent * 0.01;
    if (newZoom == zoom)
        return;
    zoom = newZoom;
    // The zoom is the editor's, not the preset's: presets never carry it, so a change of it is
    // no change of the preset and no step to undo.
    ScheduleSkinReload();
}

bool CPluginSkinChoice::SerializeGUIState(Serialization::IWriteDataStream& stream)
{
    static_cast<void>(stream.WriteInt32("version", kGUIStateVersion));
    static_cast<void>(stream.WriteBool("useDefault", isUsingDefaultSkin));
    if (!isUsingDefaultSkin)
    {
        const Core::CCharString portable =
            MakePortableSkinPath(skinFile.c_str(), paths, dataFolder.c_str());
        static_cast<void>(stream.WriteString("skinFile", portable.c_str()));
    }
    if (!IsPresetContext(stream.GetAttributes()))
        static_cast<void>(stream.WriteDouble("skinZoom", zoom));
    static_cast<void>(stream.WriteBool("changedSincePresetLoaded", host.IsModified()));
    return stream.WriteObject("skin", host.GetSkinState());
}

bool CPluginSkinChoice::DeSerializeGUIState(Serialization::IReadDataStream& stream)
{
    const Core::CCharString previousPath(skinFile);
    const double previousZoom = zoom;
    const bool previousFlag = isUsingDefaultSkin;
    const bool isIncremental = stream.IsIncremental();

    int32_t version = 0;
    if (!stream.ReadInt32("version", version))
        version = 0;
    const bool isFlagRead = stream.ReadBool("useDefault", isUsingDefaultSkin);
    // An incremental stream may carry a new path without the flag, so the current flag then
    // decides. A full stream without the flag leaves the path alone.
    if ((isFlagRead || isIncremental) && !isUsingDefaultSkin)
    {
        char* text = nullptr;
        if (stream.ReadString("skinFile", text))
        {
            Core::CCharString stored;
            AssignOwnedText(stored, text);
            skinFile = ResolvePortableSkinPath(stored.c_str(), paths, dataFolder.c_str());
        }
    }
    if (!IsPresetContext(stream.GetAttributes()))
    {
        double storedZoom = zoom;
        if (stream.ReadDouble("skinZoom", storedZoom))
            zoom = storedZoom;
    }
    if (isUsingDefaultSkin)
        GetGlobalSkinPath(skinFile);
    if (IsPresetFileContext(stream.GetAttributes()))
    {
        // A preset's file holds the preset as it is: loaded, it is unchanged, whatever mark it
        // was saved with (a save writes the mark it clears once the file is written).
        if (host.IsModified())
            host.SetModified(false);
    }
    else if (version > 0 || isIncremental)
    {
        bool isChanged = host.IsModified();
        // A failed read falls back to the current mark, so the comparison below finds no
        // difference.
        if (!stream.ReadBool("changedSincePresetLoaded", isChanged))
            isChanged = host.IsModified();
        if (isChanged != host.IsModified())
            host.SetModified(isChanged);
    }
    // Without a window the new choice is stored and nothing is built. The load does not wait,
    // since a host restoring its state must not be held up by a dialog.
    if (host.HasWindow() &&
        (isUsingDefaultSkin != previousFlag || skinFile.Differs(previousPath) ||
         zoom != previousZoom))
        static_cast<void>(LoadSkinWithoutWaiting());
    // Read after the build attempt, so the state meets the skin it was saved with.
    return stream.ReadObject("skin", host.GetSkinState());
}

} // namespace Mirren::Audio::Plugin
