// ".vstpreset" files of a hosted VST3 plug-in, read and written by the SDK's preset file class;
// saving goes through a temporary file, written through a stream that reports every failure up
// to the close, so that a failed save loses no earlier preset and is never taken for a success.
#include "Mirren/Audio/PluginHost/VST3Host/VST3PresetFile.h"

#include "Mirren/Audio/PluginHost/VST3Host/VST3FileWriteStream.h"
#include "Mirren/System/Path.h"
#include "Mirren/System/SpecialFolders.h"

#include <public.sdk/source/vst/vstpresetfile.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

namespace Mirren::Audio::VST3Host
{

namespace
{

constexpr const char* kPresetsFolderName = "VST3 Presets";
constexpr const char* kTemporarySuffix = ".saving";

Core::CCharString FindDefaultFolder()
{
    char* documents = nullptr;
    const int result = System::GetDocumentsFolderPath(&documents);
    const std::unique_ptr<char[]> owner(documents);
    if (result != System::kFolderResultOk)
        return Core::CCharString("");
    const std::string presets = std::string(documents) + "/" + kPresetsFolderName;
    struct stat status = {};
    if (stat(presets.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return Core::CCharString(presets.c_str());
    return Core::CCharString(documents);
}

// Releases the SDK's file stream, which closes its file.
struct SStreamReleaser
{
    void operator()(Steinberg::IBStream* stream) const { stream->release(); }
};
using CStreamHolder = std::unique_ptr<Steinberg::IBStream, SStreamReleaser>;

} // namespace

CVST3PresetFile::CVST3PresetFile(const Steinberg::FUID& classId,
                                 Steinberg::Vst::IComponent* component,
                                 Steinberg::Vst::IEditController* controller)
    : component(component), controller(controller), classId(classId),
      defaultFolder(FindDefaultFolder())
{
}

CVST3PresetFile::~CVST3PresetFile() = default;

void CVST3PresetFile::Forget() noexcept
{
    component = nullptr;
    controller = nullptr;
}

bool CVST3PresetFile::LoadFile(const char* path)
{
    if (path == nullptr || component == nullptr)
        return false;
    const std::string file = System::ToSystemPath(path);
    const CStreamHolder stream(Steinberg::Vst::FileStream::open(file.c_str(), "rb"));
    if (stream == nullptr)
        return false;
    return Steinberg::Vst::PresetFile::loadPreset(stream.get(), classId, component, controller);
}

bool CVST3PresetFile::SaveFile(const char* path)
{
    if (path == nullptr || component == nullptr)
        return false;
    const std::string target = System::ToSystemPath(path);
    const std::string temporary = target + kTemporarySuffix;
    CVST3FileWriteStream* const stream = CVST3FileWriteStream::Create(temporary.c_str());
    if (stream == nullptr)
        return false;
    bool isSaved =
        Steinberg::Vst::PresetFile::savePreset(stream, classId, component, controller);
    // The close counts too: a full disk may show only there.
    isSaved = stream->Close() && isSaved;
    stream->release();
    // A target that exists keeps its permissions.
    struct stat status = {};
    if (isSaved && stat(target.c_str(), &status) == 0)
        isSaved = chmod(temporary.c_str(), status.st_mode & 07777) == 0;
    if (!isSaved || std::rename(temporary.c_str(), target.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace Mirren::Audio::VST3Host
