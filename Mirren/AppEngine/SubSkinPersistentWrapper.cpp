// The persistent sub-skin property: following the sub-skin's source and model, and bringing a
// saved source with its values back.
#include "Mirren/AppEngine/SubSkinPersistentWrapper.h"

#include "Mirren/AppEngine/GUISubSkinLightWidget.h"
#include "Mirren/AppEngine/SkinUIConstruction.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/StringFunctions.h"

namespace Mirren::AppEngine
{

// Presents a sub-skin as one property value, turning its source, model and load events into a
// single change event. The value is cached: model and load events mark it dirty, and the next
// GetValue saves the model state again. SetValue goes the other way, handing source and state to
// RequestReload. Disconnect must run while the sub-skin is alive; afterwards GetValue returns the
// cached value and SetValue does nothing.
CSubSkinPersistentWrapper::CSubSkinPersistentWrapper(CGUISubSkinLightWidget& subSkin)
    : subSkin(&subSkin)
{
    value.GetModelState().SetPropertyInitFactory(subSkin.GetModelStateContext());
    sourceListener = AddMemberListener(subSkin.GetSourceFileEvent(), this,
                                       &CSubSkinPersistentWrapper::OnSourceChanged);
    inlineSourceListener = AddMemberListener(subSkin.GetInlineSourceEvent(), this,
                                             &CSubSkinPersistentWrapper::OnSourceChanged);
    if (Core::IEventProvider* const modelEvent = subSkin.GetModelValuesChangedEvent())
        modelListener = AddMemberListener(*modelEvent, this,
                                          &CSubSkinPersistentWrapper::OnModelValuesChanged);
    loadedListener = AddMemberListener(subSkin.GetLoadedChangedEvent(), this,
                                       &CSubSkinPersistentWrapper::OnLoadedChanged);
}

CSubSkinPersistentWrapper::~CSubSkinPersistentWrapper()
{
    Disconnect();
}

const DataModel::Objects::IDynamicPropertyValue& CSubSkinPersistentWrapper::GetValue() const
{
    if (subSkin == nullptr)
        return value;
    if (isDirty)
    {
        // Emptied first, so that entries of an earlier model do not remain beside the newly saved
        // ones.
        value.GetModelState().Clear();
        (void)subSkin->SaveModelState(value.GetModelState());
        isDirty = false;
    }
    // Source and index are fetched on each read, outside the dirty check, which is why
    // OnSourceChanged can notify without marking the value dirty.
    value.SetSourceText(subSkin->GetSourceText());
    value.SetSourceIndex(subSkin->GetSourceIndex());
    return value;
}

void CSubSkinPersistentWrapper::SetValue(const PropertyValue& newValue)
{
    if (subSkin == nullptr)
        return;
    // While this is set, change events raised by the reload still notify listeners but do not mark
    // the value dirty.
    isApplying = true;
    DataModel::Objects::IPostCreateCallBackFactory* const context =
        subSkin->GetModelStateContext();
    if (const CSubSkinPersistentData* const data = CSubSkinPersistentData::FromPropertyValue(newValue))
    {
        // A caller may pass back the very reference that GetValue returned; copying is skipped
        // then.
        if (data != &value)
            value = *data;
        // The assignment replaced the whole model state, so the state is tied to this sub-skin's
        // context again.
        value.GetModelState().SetPropertyInitFactory(context);
    }
    else
    {
        value.SetSourceText(subSkin->GetDefaultSource());
        value.SetSourceIndex(CSubSkinPersistentData::kFileSource);
        value.GetModelState().Clear();
    }
    subSkin->RequestReload(value.GetSourceText(), value.GetSourceIndex(), &value.GetModelState());
    // The cached value is what was just applied, so the next read need not save it. A load event
    // that arrives after this call marks it dirty again.
    isDirty = false;
    isApplying = false;
}

void CSubSkinPersistentWrapper::BeginCapture()
{
    if (isCaptured)
        return;
    // Set before notifying, so a listener that asks IsCaptured sees the new state. Two begins in a
    // row notify once.
    isCaptured = true;
    beginCapture.Notify();
}

void CSubSkinPersistentWrapper::EndCapture()
{
    if (!isCaptured)
        return;
    isCaptured = false;
    endCapture.Notify();
}

const char* CSubSkinPersistentWrapper::GetValueAsText() const
{
    return Core::StringDuplicate(info.GetName() != nullptr ? info.GetName() : "");
}

void CSubSkinPersistentWrapper::SetValueFromText(const char*) {}

void CSubSkinPersistentWrapper::Disconnect()
{
    if (subSkin == nullptr)
        return;
    if (sourceListener != nullptr)
        subSkin->GetSourceFileEvent().RemoveListener(sourceListener, true);
    if (inlineSourceListener != nullptr)
        subSkin->GetInlineSourceEvent().RemoveListener(inlineSourceListener, true);
    // The model event may be null, as in the constructor, so it is fetched and checked again.
    if (modelListener != nullptr)
        if (Core::IEventProvider* const modelEvent = subSkin->GetModelValuesChangedEvent())
            modelEvent->RemoveListener(modelListener, true);
    if (loadedListener != nullptr)
        subSkin->GetLoadedChangedEvent().RemoveListener(loadedListener, true);
    // Makes a second call return at once, such as the destructor's after an explicit Disconnect.
    subSkin = nullptr;
}

void CSubSkinPersistentWrapper::OnSourceChanged()
{
    valueChanged.Notify();
}

void CSubSkinPersistentWrapper::OnLoadedChanged()
{
    OnModelValuesChanged();
}

void CSubSkinPersistentWrapper::OnModelValuesChanged()
{
    // Marked before notifying, so a listener that reads the value from its handler gets the newly
    // saved model values.
    if (!isApplying)
        isDirty = true;
    valueChanged.Notify();
}

} // namespace Mirren::AppEngine
