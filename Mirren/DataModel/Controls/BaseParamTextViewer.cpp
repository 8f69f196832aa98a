// The parameter text viewer: binding to a parameter and its description, and the re-computed text.
#include "Mirren/DataModel/Controls/BaseParamTextViewer.h"

#include "Mirren/DataModel/ParamInfo.h"

#include <memory>

namespace Mirren::DataModel::Controls
{
namespace
{

constexpr const char* kDefaultTemplate = "{as_string}";
constexpr const char* kRealNumberFormat = "%.1f";
// Whole values have no decimals to show.
constexpr const char* kWholeNumberFormat = "%.0f";

// Types whose values are shown without decimals; every other type keeps the constructor's
// one-decimal format.
bool HasWholeValues(const Objects::IConstParamInfo& info)
{
    const Objects::ParamType type = info.GetType();
    return type == Objects::kParamTypeBoolean || type == Objects::kParamTypeInteger ||
        type == Objects::kParamTypeTrigger;
}

} // namespace

CBaseParamTextViewer::CBaseParamTextViewer(ConstParam* param)
    : converter(kRealNumberFormat, false, kDefaultTemplate),
      updateListener(this, &Core::IUpdate::Update),
      descriptionListener(this, &CBaseParamTextViewer::OnDescriptionChanged)
{
    // Not the virtual Connect: a derived viewer is not built yet.
    CBaseParamTextViewer::Connect(param);
    if (param != nullptr && HasWholeValues(param->GetInfo()))
        converter.GetNumberFormat().SetPrintfFormat(kWholeNumberFormat);
    converter.GetChangedEvent().AddListener(updateListener);
}

CBaseParamTextViewer::~CBaseParamTextViewer()
{
    // Named explicitly, as in the constructor: by now the derived part is gone. It takes the
    // listeners off the parameter, which outlives this viewer, before they are destroyed.
    CBaseParamTextViewer::Connect(nullptr);
    converter.GetChangedEvent().RemoveListener(updateListener);
}

void CBaseParamTextViewer::Connect(ConstParam* newParam)
{
    if (param != nullptr)
    {
        // Done before param is overwritten, while the old parameter and its description can still
        // be reached.
        param->GetValueChangedEvent().RemoveListener(updateListener);
        param->GetInfo().GetChangedEvent().RemoveListener(descriptionListener);
    }
    param = newParam;
    if (param == nullptr)
        return;
    param->GetValueChangedEvent().AddListener(updateListener);
    param->GetInfo().GetChangedEvent().AddListener(descriptionListener);
    Update();
}

void CBaseParamTextViewer::Disconnect()
{
    Connect(nullptr);
}

void CBaseParamTextViewer::Update()
{
    // Needed because the converter's changed event also leads here, and its settings can change
    // while no parameter is bound.
    if (param == nullptr)
        return;
    // Format hands back an array through the pointer; the unique_ptr takes it over at once, so it
    // is freed on the early return as well as at the end.
    char* formatted = nullptr;
    converter.Format(*param, &formatted);
    const std::unique_ptr<char[]> newText(formatted);
    // A value can move without changing its text: two values that both format as "0.5" cause one
    // notification, not two.
    if (text.Equals(newText.get()))
        return;
    // Stored before the event fires, so a listener that calls GetValue reads the new text.
    text.Assign(newText.get());
    textChanged.Notify();
}

} // namespace Mirren::DataModel::Controls
