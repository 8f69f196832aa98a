// A hosted VST2 program as a preset.
#include "Mirren/Audio/PluginHost/VSTHost/VSTPreset.h"

#include "Mirren/Audio/PluginHost/VSTHost/PluginText.h"

namespace Mirren::Audio::VSTHost
{

namespace
{

// The name buffer handed to the effect.
constexpr size_t kPresetNameBufferBytes = 96;

} // namespace

// Leaves out the cached name, which GetName fills again from the effect on its next call.
CVSTPreset::CVSTPreset(const CVSTPreset& other) : index(other.index), effect(other.effect) {}

CVSTPreset& CVSTPreset::operator=(const CVSTPreset& other)
{
    index = other.index;
    effect = other.effect;
    return *this;
}

CVSTPreset::~CVSTPreset() = default;

void CVSTPreset::Setup(AEffect* newEffect, int32_t newIndex) noexcept
{
    effect = newEffect;
    index = newIndex;
}

const char* CVSTPreset::GetName() const
{
    if (effect == nullptr)
        return "";
    // Zero-filled, so an effect that writes nothing leaves an empty text.
    char buffer[kPresetNameBufferBytes] = {};
    effect->dispatcher(effect, effGetProgramNameIndexed, index, 0, buffer, 0.0f);
    TerminatePluginBuffer(buffer, sizeof(buffer));
    // Kept in the member because the returned pointer must outlive the local buffer.
    name = ReadPluginText(buffer);
    return name.c_str();
}

bool CVSTPreset::Load()
{
    // With 16 programs, indices 0 to 15 pass and 16 is refused.
    if (effect == nullptr || index < 0 || index >= effect->numPrograms)
        return false;
    // This opcode takes the program in the value argument, not the index argument; its result is
    // ignored, so true means only that the request was sent.
    effect->dispatcher(effect, effSetProgram, 0, index, nullptr, 0.0f);
    return true;
}

} // namespace Mirren::Audio::VSTHost
