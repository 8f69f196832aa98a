// A string model value whose text lists the names of a parameter's whole values, "Off;Low;High",
// and which keeps that parameter's text conversion and maximum in step with the list.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/EnumToText.h"

#include <cstdint>
#include <memory>

namespace Mirren::DataModel::Objects
{

class IParamInfo;
class IParamValueToText;

// Every SetValue of the text rebuilds the target description: its converter becomes the
// enumeration of the ";"-separated names, the first name standing for the description's minimum
// rounded half away from zero, and its maximum becomes that minimum plus the number of ";". An
// empty (or null) text puts the fallback converter back instead, when there is one, and leaves
// the maximum alone. A later change of the description's minimum re-bases the names without
// touching the maximum.
//
// The description uses the builder's converters without owning them. When the builder lets go
// of the description (Disconnect or destruction) it leaves the description an owned copy of the
// converter it had installed, so the description never points into a destroyed builder. The
// description must outlive the builder or be disconnected from it first.
//
// Single-thread object: the description must change on the builder's thread.
class CParamTextEnumValueBuilderString : public CCaptureString, public virtual Core::IDisconnect
{
public:
    // target (borrowed, may be null: the builder then only holds its text) is connected at once;
    // fallback (may be null) is taken over and, when given, installed on target at once. The text
    // starts empty and nothing else changes on target until the first SetValue.
    CParamTextEnumValueBuilderString(IParamInfo* target, IParamValueToText* fallback);
    CParamTextEnumValueBuilderString(const CParamTextEnumValueBuilderString&) = delete;
    CParamTextEnumValueBuilderString& operator=(const CParamTextEnumValueBuilderString&) = delete;
    ~CParamTextEnumValueBuilderString() override;

    // Whether names are matched with the case of ASCII letters when text is read back; takes
    // effect with the next reading, nothing is rebuilt.
    void SetCaseSensitive(bool isCaseSensitive);
    // The text shown for values without a name; null reads as "". Rebuilds.
    void SetOutOfBoundsText(const char* text);

    // Lets go of the description (see the class comment); afterwards the text changes nothing
    // else. A second call does nothing.
    void Disconnect() override;

protected:
    // Stores the text as every string does, then rebuilds, also when the text did not change.
    void StoreValue(const char* text) override;

private:
    void Rebuild();
    void OnTargetChanged();

    CEnumToText enumToText;
    // The value of the first name, as last given to enumToText.
    int32_t offset = 0;
    std::unique_ptr<IParamValueToText> fallback;
    IParamInfo* target;
    Core::TCommand<CParamTextEnumValueBuilderString> targetListener;
};

} // namespace Mirren::DataModel::Objects
