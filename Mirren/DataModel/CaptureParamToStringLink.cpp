// The parameter text link: following the parameter, its description and the template.
#include "Mirren/DataModel/CaptureParamToStringLink.h"

#include "Mirren/Core/CharString.h"

namespace Mirren::DataModel::Objects
{

namespace
{

// Writes a parameter's formatted text into a string target. Changes of the text settings and of
// the source's description arrive through two listeners, which both run
// UpdateUnlessTriggerOnModifyOnly and from there Update. The first listener stays on text for the
// link's whole life, while the second moves with the source in OnSourceChanging and
// OnSourceChanged.
constexpr const char* kDefaultNumberFormat = "%.1f";
constexpr bool kDefaultUnitPrefixes = false;
constexpr const char* kDefaultTemplate = "{as_string}";

} // namespace

CCaptureParamToStringLink::CCaptureParamToStringLink(ParamToStringLinkSource* source,
                                                     ParamToStringLinkTarget* target)
    : TBaseCaptureObjectLink(source, target),
      text(kDefaultNumberFormat, kDefaultUnitPrefixes, kDefaultTemplate),
      textListener(this, &CCaptureParamToStringLink::UpdateUnlessTriggerOnModifyOnly),
      sourceInfoListener(this, &CCaptureParamToStringLink::UpdateUnlessTriggerOnModifyOnly)
{
    text.GetChangedEvent().AddListener(textListener);
    // The base attached the source without the hooks of this class.
    OnSourceChanged();
}

CCaptureParamToStringLink::~CCaptureParamToStringLink()
{
    // The base destructor can no longer reach the hooks of this class, and sourceInfoListener is
    // destroyed before it runs, so the source must let go of the listener here.
    if (GetSource() != nullptr)
        GetSource()->GetInfo().GetChangedEvent().RemoveListener(sourceInfoListener);
    text.GetChangedEvent().RemoveListener(textListener);
}

void CCaptureParamToStringLink::Update()
{
    ParamToStringLinkSource* const source = GetSource();
    ParamToStringLinkTarget* const target = GetTarget();
    if (source == nullptr || target == nullptr)
        return;
    char* formatted = nullptr;
    text.Format(*source, &formatted);
    // Must stay alive until SetValue returns, as the target reads the characters through c_str.
    const Core::CCharString owned(formatted, true);
    target->SetValue(owned.c_str());
}

void CCaptureParamToStringLink::UpdateUnlessTriggerOnModifyOnly()
{
    if (!IsTriggerOnModifyOnly())
        Update();
}

void CCaptureParamToStringLink::OnSourceChanging()
{
    // GetSource still returns the outgoing source here, the one that holds the listener.
    if (GetSource() != nullptr)
        GetSource()->GetInfo().GetChangedEvent().RemoveListener(sourceInfoListener);
    UpdateUnlessTriggerOnModifyOnly();
}

void CCaptureParamToStringLink::OnSourceChanged()
{
    if (GetSource() != nullptr)
        GetSource()->GetInfo().GetChangedEvent().AddListener(sourceInfoListener);
    UpdateUnlessTriggerOnModifyOnly();
}

} // namespace Mirren::DataModel::Objects
