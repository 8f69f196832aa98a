// Preset files and the current program in the plug-in state. Files are read and written with
// no lock held: the state reader takes the preset-name lock, then the inputs lock, itself.
#include "Mirren/Audio/Plugin/AudioPluginPresets.h"

#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Audio/Plugin/StateContext.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/Serialization/XmlDataObject.h"
#include "Mirren/System/FileSystem.h"
#include "Mirren/System/FolderList.h"
#include "Mirren/System/Path.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace Mirren::Audio::Plugin
{

namespace
{

// Loads, saves and deletes preset files, and keeps the current preset's name and path in step with
// them and with the plug-in's stored state. A load parses the whole document before the owner
// reads it, and a callback makes the preset current; a save sets the new name and path first and
// puts the old ones back on failure. Stored state holds the path relative to one of two preset
// folders plus that folder's index, and reading turns the pair back into a full path. The name,
// the path and the initial path are touched under presetNameLock, which is released before
// listeners are notified.
constexpr const char* kProgramNameEntry = "progName";
constexpr const char* kPresetPathEntry = "currentPresetFilePath";
constexpr const char* kPresetRootEntry = "currentPresetFileRoot";
constexpr const char* kPresetRootElement = "Preset";
constexpr const char* kFactorySubFolder = "Factory Presets";
// Written beside the preset and renamed over it once complete, so that a failed save never
// leaves a truncated preset where a good one was.
constexpr const char* kSavingSuffix = ".saving";

bool IsContext(const char* context, const char* name)
{
    return context != nullptr && std::strcmp(context, name) == 0;
}

// The file written before it is renamed over target: target's name with the suffix, the name
// cut short where the whole would pass the longest name its folder takes (a preset's own name may
// use all of it).
std::string GetPresetSavingPath(const std::string& target)
{
    // A target without a slash gives an empty folder and a name starting at 0. Keeping the
    // temporary in the target's own folder keeps both on one file system, which rename needs.
    const std::size_t slash = target.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string folder = target.substr(0, nameStart);
    const long maxName = System::GetMaxFileNameBytes(folder.c_str());
    const std::size_t suffixLength = std::strlen(kSavingSuffix);
    // Compared before subtracting, since the unsigned difference would wrap. With a limit of 255
    // and the 7-byte suffix, room is 248: a 255-byte name loses its last 7 bytes, a shorter one of
    // up to 248 stays whole.
    const std::size_t room = static_cast<std::size_t>(maxName) > suffixLength
                                 ? static_cast<std::size_t>(maxName) - suffixLength
                                 : 0;
    return folder + target.substr(nameStart, room) + kSavingSuffix;
}

bool SaveDocumentReplacing(const Serialization::CXmlDataObject& document, const char* path)
{
    const std::string target = System::ToSystemPath(path);
    const std::string temporary = GetPresetSavingPath(target);
    if (!document.SaveFile(temporary.c_str()))
    {
        std::remove(temporary.c_str());
        return false;
    }
    // On POSIX systems rename replaces an existing target in one step, so a reader finds either
    // the old preset or the complete new one.
    if (std::rename(temporary.c_str(), target.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

void CAudioPluginPresets::Report(const char* path, const char* problem) const
{
    if (messageLog == nullptr)
        return;
    // A null path becomes an empty string first, as std::string cannot be built from null;
    // LoadPresetFile reports null paths this way.
    const std::string message = std::string(path == nullptr ? "" : path) + ": " + problem;
    messageLog->Log(Core::kMessageTypeError, message.c_str(), Core::kMessageLevelEssential);
}

bool CAudioPluginPresets::WriteProgramEntries(Serialization::IWriteDataStream& stream) const
{
    // Held for the whole write so that the name and the path stored belong to the same preset.
    const Core::CScopedLock lock(&presetNameLock);
    const bool isWritten = stream.WriteString(kProgramNameEntry, currentPresetName.c_str());
    Core::CCharString relative(currentPresetFilePath);
    // Stays -1 when there is no current path; ResolveStatePath reads a negative root as folder 0.
    int32_t root = -1;
    if (!relative.IsEmpty())
    {
        // The stored root is a position in this list, so the order (factory, then user) must match
        // the list in ResolveStatePath, or saved states would resolve under the wrong folder.
        const System::CFolderList roots{paths.GetPresetsFolderPath(),
                                        paths.GetUserPresetsFolderPath()};
        root = System::MakePathRelativeToFolders(roots, relative);
        System::ToForwardSlashes(relative);
    }
    static_cast<void>(stream.WriteString(kPresetPathEntry, relative.c_str()));
    static_cast<void>(stream.WriteInt32(kPresetRootEntry, root));
    // Only the name entry decides the result; failures to write the path or the root are ignored.
    return isWritten;
}

// A relative path lies under the root it was stored with (the factory folder when none); a
// factory path that moved into the "Factory Presets" sub-folder is found there.
void CAudioPluginPresets::ResolveStatePath(Core::CCharString& candidate, int32_t root) const
{
    const System::CFolderList roots{paths.GetPresetsFolderPath(), paths.GetUserPresetsFolderPath()};
    Core::CCharString resolved(candidate);
    static_cast<void>(System::ResolvePathInFolders(roots, resolved, false, root < 0 ? 0 : root));
    if (defaultPresetMode != 0 && !System::FileExists(resolved.c_str()))
    {
        Core::CCharString factory(paths.GetPresetsFolderPath());
        System::AppendPathComponent(factory, kFactorySubFolder);
        Core::CCharString moved(candidate);
        // The first resolution is replaced only when this lookup succeeds, so a preset found in
        // neither place keeps its ordinary path. For example, "Bass/Deep.xml" missing under the
        // factory folder is looked for as "Factory Presets/Bass/Deep.xml" there.
        if (System::ResolvePathInFolders(System::CFolderList{factory}, moved, true, 0) >= 0)
            resolved = moved;
    }
    candidate = resolved;
}

void CAudioPluginPresets::ReadProgramEntries(Serialization::IReadDataStream& stream)
{
    bool isNameChanged = false;
    bool isPathChanged = false;
    {
        const Core::CScopedLock lock(&presetNameLock);
        char* text = nullptr;
        if (stream.ReadString(kProgramNameEntry, text))
        {
            const Core::CCharString name(text, true);
            isNameChanged = !(name == currentPresetName);
            currentPresetName = name;
        }
        char* pathText = nullptr;
        const bool hasPath = stream.ReadString(kPresetPathEntry, pathText) && pathText != nullptr;
        const Core::CCharString stored(pathText, true);
        Core::CCharString candidate;
        // Three cases: a stored path is taken, even an empty one, which clears the current path;
        // without one, an incremental read keeps the current path; without one in a full read,
        // candidate stays empty and the path is cleared.
        if (hasPath || stream.IsIncremental())
        {
            // Starts from the current path's own root, the matching value when the current path is
            // the one kept.
            int32_t root = GetRootOfPath(currentPresetFilePath);
            static_cast<void>(stream.ReadInt32(kPresetRootEntry, root));
            candidate = hasPath ? stored : currentPresetFilePath;
            System::NormalizePath(candidate);
            if (!candidate.IsEmpty())
                ResolveStatePath(candidate, root);
        }
        isPathChanged = !(candidate == currentPresetFilePath);
        currentPresetFilePath = candidate;
    }
    // Runs after the lock's block has ended. A changed path takes precedence, so when both changed
    // only the program update is called from here.
    if (isPathChanged)
        UpdateCurrentProgramFromPath();
    else if (isNameChanged)
        presetChangedEvent.Notify();
}

bool CAudioPluginPresets::LoadPresetFile(const char* path, const char* context,
                                         int32_t programIndex)
{
    Serialization::CXmlDataObject document(kPresetRootElement);
    Containers::CNamedAttributes attributes;
    attributes.SetValue(kContextAttribute, context != nullptr ? context : kContextPreset);
    document.SetAttributes(&attributes);
    // A failure here returns before the owner is involved, so the current preset and the plug-in's
    // state stay as they were.
    if (path == nullptr || !document.LoadFile(System::ToSystemPath(path).c_str()))
    {
        Report(path, "not loaded: the file cannot be read or is not a well-formed preset");
        return false;
    }
    // Handed to the owner instead of being run here, so the owner's read decides when the preset
    // becomes current. A negative programIndex means the program is looked up from the path;
    // otherwise the given index is used directly.
    const auto becomeCurrent = [&]
    {
        {
            const Core::CScopedLock lock(&presetNameLock);
            currentPresetFilePath = path;
            if (IsContext(context, kContextInit))
                initialPresetPath = path;
        }
        if (programIndex < 0)
            UpdateCurrentProgramFromPath();
        else
            SetCurrentProgram(programIndex);
    };
    const bool isRead = owner.ReadPresetFileState(document, becomeCurrent);
    // Sent whether or not the state was read successfully.
    presetChangedEvent.Notify();
    return isRead;
}

Core::CCharString CAudioPluginPresets::GetUserDefaultPresetPath() const
{
    Core::CCharString path(paths.GetUserPresetsFolderPath());
    // Without a documents folder there is no user default: never a file in the working folder.
    if (path.IsEmpty())
        return path;
    System::AppendPathComponent(path, kDefaultPresetFileName);
    return path;
}

bool CAudioPluginPresets::SavePreset(const char* path, const char* context)
{
    if (path == nullptr || *path == 0)
        return false;
    Core::CCharString normalized(path);
    System::NormalizePath(normalized);
    const Core::CCharString userDefault = GetUserDefaultPresetPath();
    // The context is inferred only when the caller gave none: saving over the user default, or
    // below over the initial preset, marks the file as an initial state.
    if (context == nullptr && !userDefault.IsEmpty() && normalized == userDefault)
        context = kContextInit;
    // The file holds the name it is saved under; a save that fails gives the preset back its
    // name and path, so that nothing shows a file that was never written.
    Core::CCharString previousName;
    Core::CCharString previousPath;
    {
        const Core::CScopedLock lock(&presetNameLock);
        previousName = currentPresetName;
        previousPath = currentPresetFilePath;
        // The name comes from the file: "Warm Pad.xml" makes the preset "Warm Pad". It is set
        // before serializing.
        currentPresetName =
            Core::CCharString(System::GetFileNameWithoutExtension(normalized), true);
        currentPresetFilePath = path;
        if (context == nullptr && normalized == initialPresetPath)
            context = kContextInit;
    }
    Serialization::CXmlDataObject document(kPresetRootElement);
    Containers::CNamedAttributes attributes;
    attributes.SetValue(kContextAttribute, context != nullptr ? context : kContextPreset);
    document.SetAttributes(&attributes);
    // Starts true because an owner that does not store its state skips serialization, yet the
    // document with its context attribute is still written.
    bool isSaved = true;
    if (owner.IsStoringStateInHost())
        isSaved = owner.GetPresetState().Serialize(document);
    // The short circuit keeps a failed serialization from touching the existing file.
    isSaved = isSaved && SaveDocumentReplacing(document, path);
    if (!isSaved)
    {
        Report(path, "the preset could not be saved");
        const Core::CScopedLock lock(&presetNameLock);
        currentPresetName = previousName;
        currentPresetFilePath = previousPath;
    }
    // Done on failure too, since the name and path were changed for a while and have been put
    // back.
    RefreshPresets();
    presetChangedEvent.Notify();
    return isSaved;
}

bool CAudioPluginPresets::SaveDefaultPreset()
{
    const Core::CCharString path = GetUserDefaultPresetPath();
    if (path.IsEmpty())
        return false;
    // Passing the context explicitly bypasses the inference in SavePreset.
    return SavePreset(path.c_str(), kContextInit);
}

void CAudioPluginPresets::DeleteDefaultPreset()
{
    const Core::CCharString path = GetUserDefaultPresetPath();
    // The result is ignored, so deleting a default that does not exist is no error.
    if (!path.IsEmpty())
        std::remove(System::ToSystemPath(path.c_str()).c_str());
    RefreshPresets();
}

bool CAudioPluginPresets::LoadInitialState()
{
    Core::CCharString path;
    int32_t programIndex = -1;
    {
        // Only the path and index are copied under the lock; it must be free again before
        // LoadPresetFile, which reads the file and whose callback takes the same lock.
        const Core::CScopedLock lock(&presetNameLock);
        if (initialStateSource != nullptr)
        {
            path = initialStateSource->GetFilePath();
            programIndex = initialStateSource->GetProgramIndex();
        }
    }
    if (path.IsEmpty())
        owner.ResetStateToDefaults();
    else
        static_cast<void>(LoadPresetFile(path.c_str(), kContextInit, programIndex));
    // True even when the preset could not be loaded; the outcome of LoadPresetFile is dropped, and
    // an unreadable file shows up only in the message log.
    return true;
}

} // namespace Mirren::Audio::Plugin
