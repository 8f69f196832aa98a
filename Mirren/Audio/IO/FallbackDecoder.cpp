// The fallback decoder: the tag checks that come before any decoding, and the AIFF frame count.
#include "Mirren/Audio/IO/FallbackDecoder.h"

#include "Mirren/Audio/IO/AudioData.h"

#include <taglib/aifffile.h>
#include <taglib/fileref.h>

#include <cstring>
#include <string>

namespace Mirren::Audio
{

namespace
{

// The text after the last dot of the path, with a to z upper-cased; empty without a dot.
[[nodiscard]] std::string GetUpperExtension(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    if (dot == nullptr)
        return {};
    std::string extension(dot + 1);
    for (char& c : extension)
    {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return extension;
}

[[nodiscard]] bool IsAiffExtension(const std::string& extension)
{
    return extension == "AIF" || extension == "AIFF" || extension == "AFC" || extension == "AIFC";
}

} // namespace

uint64_t ProbeSampleFrames(const char* path)
{
    if (path == nullptr || !IsAiffExtension(GetUpperExtension(path)))
        return 0;
    TagLib::RIFF::AIFF::File file(path, true);
    const TagLib::RIFF::AIFF::Properties* properties = file.audioProperties();
    return properties != nullptr ? properties->sampleFrames() : 0;
}

CAudioData* DecodeWithDirectShow(const char* path)
{
    if (path == nullptr)
        return nullptr;
    int sampleRate = 0;
    int channels = 0;
    {
        const TagLib::FileRef file(path, true, TagLib::AudioProperties::Average);
        if (!file.isNull() && file.audioProperties() != nullptr)
        {
            sampleRate = file.audioProperties()->sampleRate();
            channels = file.audioProperties()->channels();
        }
    }
    if (sampleRate <= 0 || channels < 1)
        return nullptr;
    // No installed decoder can be asked for PCM on this platform: the file is not decodable.
    return nullptr;
}

} // namespace Mirren::Audio
