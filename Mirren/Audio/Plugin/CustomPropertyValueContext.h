// What a custom property value may need to know of where it lives and how the plug-in
// processes audio (audio data that resamples itself, a hosted plug-in held as a value). A value
// asks for each part by answering its interface id; a value that answers none is left alone.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/CaptureObject.h"

#include <cstdint>
#include <memory>

namespace Mirren::Core
{
class IMessageLog;
}

namespace Mirren::Runtime
{
class IDynamicObject;
}

namespace Mirren::DataModel::Objects
{
class IConstCustomPropertyInfo;
} // namespace Mirren::DataModel::Objects

namespace Mirren::Audio::Plugin
{

// The processing set-up as the plug-in publishes it, handed to values as a copy.
struct CCustomPropertyProcessingSetup
{
    double sampleRate = 0.0;
    int32_t maxBlockSize = -1;
    // -1 for the automatic choice.
    int32_t ioConfigIndex = -1;
    int32_t inputChannels = -1;
    int32_t outputChannels = -1;
    // The busses the host side offers, for the choice of the plug-in's layout; 0 for any.
    int32_t inputBusses = 0;
    int32_t outputBusses = 0;
};

// The object on whose behalf properties live (the plug-in model's custom-property services).
class ICustomPropertyOwner
{
public:
    // Null when the owner has none; borrowed.
    [[nodiscard]] virtual Runtime::IDynamicObject* GetCustomPropertyContext() = 0;
    virtual ~ICustomPropertyOwner() {}
};

// Answered by values that want the owner's context object.
class ICustomPropertyContextTarget
{
public:
    static constexpr const char* kInterfaceId = "{0C7CC0AC-17AF-464C-B487-4463DAC47516}";

    // context is borrowed: the owner keeps it alive while the value is the owner's.
    virtual void SetCustomPropertyContext(Runtime::IDynamicObject* context) = 0;
    virtual ~ICustomPropertyContextTarget() {}
};

// Answered by a context that hands out read-only handles onto the host's own parameters (the
// host's "host_controller_locked", say), looked up by name.
class IHostParamSource
{
public:
    static constexpr const char* kInterfaceId = "{B3F1D7A2-6C4E-4F0B-9A85-2E7D1C63F4A9}";

    // A new handle the caller owns, or null when the host has no parameter of that name.
    [[nodiscard]] virtual DataModel::TIConstCaptureValue<double>*
    CreateConstParam(const char* name) = 0;
    virtual ~IHostParamSource() {}
};

// Answered by a context that passes on to the user the problems its values meet while they are
// read (a stored state that does not fit its plug-in, say).
class IPropertyMessageLogSource
{
public:
    static constexpr const char* kInterfaceId = "{0993B612-67B6-4AC8-98A5-9453D69C0516}";

    // Borrowed, valid while the context is; null while nobody takes the messages.
    [[nodiscard]] virtual Core::IMessageLog* GetMessageLog() = 0;
    virtual ~IPropertyMessageLogSource() {}
};

// A read-only text preference, read again on every use (the user may edit it meanwhile); "" once
// the preferences it came from are gone.
class IPreferenceText
{
public:
    [[nodiscard]] virtual Core::CCharString GetText() const = 0;
    virtual ~IPreferenceText() {}
};

// Answered by a context that hands out the host's preferences (the plug-in's global settings),
// looked up by name.
class IPluginPreferences
{
public:
    static constexpr const char* kInterfaceId = "{5C0F8E4B-2D71-4A36-8E9B-7A41D2C6E0F3}";

    // The text preference of that name, shared with the caller; null when there is none.
    [[nodiscard]] virtual std::shared_ptr<const IPreferenceText>
    FindText(const char* name) const = 0;
    virtual ~IPluginPreferences() {}
};

// Answered by values that take what they need from the description of the property that holds
// them: its metadata makes objects by name (a slot value's set-up adapter, for one).
class ICustomPropertyDescriptionTarget
{
public:
    // The lower-case letters are part of the id.
    static constexpr const char* kInterfaceId = "{E00CA5A9-58FA-4e78-B724-556D1F9F9E2D}";

    // Valid only during the call: a value keeps what it makes from it, never the description.
    virtual void SetCustomPropertyDescription(
        const DataModel::Objects::IConstCustomPropertyInfo& description) = 0;
    virtual ~ICustomPropertyDescriptionTarget() {}
};

// Answered by values that want the processing set-up.
class IProcessingSetupTarget
{
public:
    static constexpr const char* kInterfaceId = "{8A9E5CCD-CA2F-4624-9AB6-BFC70768FEBE}";

    virtual void SetProcessingSetup(CCustomPropertyProcessingSetup setup) = 0;
    virtual ~IProcessingSetupTarget() {}
};

// Not RT. Hands the value, in this order: the owner's context object (when owner and context
// exist), the description of its property (when given), then, with a set-up, the sample rate
// through DSP::ISampleRate only when it differs from the value's own, and the set-up record.
// Every argument but value may be null.
void ApplyCustomPropertyContext(Runtime::IDynamicObject& value, ICustomPropertyOwner* owner,
                                const DataModel::Objects::IConstCustomPropertyInfo* description,
                                const CCustomPropertyProcessingSetup* setup);
// The same for a value about to belong to the property described by description (may be null).
void InitCustomPropertyValue(Runtime::IDynamicObject& value, ICustomPropertyOwner* owner,
                             const DataModel::Objects::IConstCustomPropertyInfo* description,
                             const CCustomPropertyProcessingSetup* setup);

} // namespace Mirren::Audio::Plugin
