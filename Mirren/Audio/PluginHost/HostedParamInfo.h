// What the descriptions of hosted parameters share, whatever the plug-in format: texts read once
// from the plug-in, no metadata, and the description as its own value-to-text converter.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"

namespace Mirren::Audio::PluginHost
{

// The format's description fills the texts and implements the type, range, mapper and
// conversions. Its changed event is never notified: the texts are read once.
class CHostedParamInfo : public virtual DataModel::Objects::IConstParamInfo,
                         public virtual DataModel::Objects::IParamValueToText
{
public:
    CHostedParamInfo() = default;
    CHostedParamInfo(const CHostedParamInfo&) = delete;
    CHostedParamInfo& operator=(const CHostedParamInfo&) = delete;
    ~CHostedParamInfo() override = default;

    [[nodiscard]] const char* GetName() const override { return name.c_str(); }
    [[nodiscard]] const char* GetComment() const override { return comment.c_str(); }
    [[nodiscard]] const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override
    {
        return nullptr;
    }
    [[nodiscard]] Core::IEventProvider& GetChangedEvent() const override { return changedEvent; }
    [[nodiscard]] const char* GetUnit() const override { return unit.c_str(); }
    [[nodiscard]] const DataModel::Objects::IParamValueToText* GetValueToText() const override
    {
        return this;
    }

protected:
    Core::CCharString unit;
    Core::CCharString name;
    Core::CCharString comment;

private:
    // Mutable because listeners register through a constant description.
    mutable Core::CEventProvider changedEvent;
};

} // namespace Mirren::Audio::PluginHost
