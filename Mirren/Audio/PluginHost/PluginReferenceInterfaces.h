// What the hosted plug-in references offer and need beyond every slot value: the editor's
// scaling choice, and the host's preferences that may name the plug-in folders.
#pragma once

#include "Mirren/Audio/Plugin/CustomPropertyValueContext.h"
#include "Mirren/Core/CharString.h"

#include <memory>

namespace Mirren::Audio::PluginHost
{

// Answered by the references through GetInterface(kInterfaceId).
class IPluginEditorScaling
{
public:
    static constexpr const char* kInterfaceId = "{14377BD3-DEBC-4D60-BB7D-88B3D99E4930}";

    // The system scales the plug-in's editor; a change builds the plug-in again, keeping its
    // state.
    virtual void SetAutoScaleEditor(bool isAutoScaled) = 0;
    [[nodiscard]] virtual bool GetAutoScaleEditor() const = 0;

protected:
    ~IPluginEditorScaling() = default;
};

// The host's preferences as the references look them up (the plug-in core's, which the
// references reach through their custom property context).
using IPreferenceText = Plugin::IPreferenceText;
using IPluginPreferences = Plugin::IPluginPreferences;

} // namespace Mirren::Audio::PluginHost

namespace Mirren::Audio::PluginHost
{

// The class ids by which the VST2 and VST3 references answer (the hosting adapters' classes).
inline constexpr const char* kVSTSlotValueClassId = "{37B3E375-2258-4189-8507-350088B68F4C}";
inline constexpr const char* kVST3SlotValueClassId = "{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}";

// Answered by the references that load their plug-in from a module file, through
// GetInterface(kInterfaceId): the file they record, and loading the same plug-in from another.
class IRelocatablePluginValue
{
public:
    static constexpr const char* kInterfaceId = "{6D2B7C0E-4E8A-4F37-9B1C-52A7E3D90F14}";

    // The module file the reference records; "" when it records none.
    [[nodiscard]] virtual Core::CCharString GetRecordedPath() const = 0;
    // Loads the recorded plug-in from the module at path; false, changing nothing, when that
    // module does not hold the same plug-in.
    virtual bool Relocate(const char* path) = 0;

protected:
    ~IRelocatablePluginValue() = default;
};

} // namespace Mirren::Audio::PluginHost

namespace Mirren::Audio::PluginHost
{

// What a hosted plug-in's preset file loader and saver tell the file dialogs: reached from them
// with dynamic_cast.
class IPresetFileTypes
{
public:
    // The dialog's filter (";"-separated patterns); null for none.
    [[nodiscard]] virtual const char* GetFileTypes() const = 0;
    // Where the dialog opens when there is no earlier preset file.
    [[nodiscard]] virtual const char* GetDefaultFolder() const = 0;

protected:
    ~IPresetFileTypes() = default;
};

} // namespace Mirren::Audio::PluginHost
