// The custom property through which a skin model keeps a persistent sub-skin: its value is the
// sub-skin's current source with the values of the sub-skin's own model, and setting a value
// brings that source and those values back.
#pragma once

#include "Mirren/AppEngine/SubSkinPersistentData.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"

namespace Mirren::Core
{
class ICommand;
} // namespace Mirren::Core

namespace Mirren::AppEngine
{

class CGUISubSkinLightWidget;

// The value changes whenever the sub-skin's source changes, it loads, or a value of its model
// changes. The model's values are saved again only on the first read after one of these; changes
// made while a value is being applied do not count. GUI thread only. The sub-skin widget must outlive
// the wrapper or its Disconnect.
class CSubSkinPersistentWrapper final
    : public virtual DataModel::TICaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                                DataModel::Objects::IConstCustomPropertyInfo>,
      public virtual Core::IDisconnect
{
public:
    using PropertyValue = DataModel::Objects::IDynamicPropertyValue;

    explicit CSubSkinPersistentWrapper(CGUISubSkinLightWidget& subSkin);
    CSubSkinPersistentWrapper(const CSubSkinPersistentWrapper&) = delete;
    CSubSkinPersistentWrapper& operator=(const CSubSkinPersistentWrapper&) = delete;
    ~CSubSkinPersistentWrapper() override;

    // The sub-skin's source and index, with its model's values saved again when they changed.
    [[nodiscard]] const PropertyValue& GetValue() const override;
    // A sub-skin value: its source with its values (the values alone when the sub-skin shows that
    // source loaded already). Any other value: the default source with no values.
    void SetValue(const PropertyValue& value) override;

    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return valueChanged; }
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return endCapture; }
    [[nodiscard]] bool IsCaptured() const override { return isCaptured; }
    void BeginCapture() override;
    void EndCapture() override;

    [[nodiscard]] const DataModel::Objects::IConstCustomPropertyInfo& GetInfo() const override
    {
        return info;
    }
    [[nodiscard]] const DataModel::Objects::IConstCustomPropertyInfo& GetConstInfo() const override
    {
        return info;
    }
    // The description, for the builder to fill from the element.
    [[nodiscard]] DataModel::Objects::CCustomPropertyInfo& GetWritableInfo() { return info; }
    // A copy of the description's name: the value has no text form.
    [[nodiscard]] const char* GetValueAsText() const override;
    // Does nothing: the value cannot be typed.
    void SetValueFromText(const char* text) override;

    // Stops following the sub-skin; the value keeps what it last held.
    void Disconnect() override;

private:
    void OnSourceChanged();
    void OnModelValuesChanged();
    // A load brings a model of its own: its values are read again.
    void OnLoadedChanged();

    DataModel::Objects::CCustomPropertyInfo info;
    Core::CEventProvider valueChanged;
    Core::CEventProvider beginCapture;
    Core::CEventProvider endCapture;
    CGUISubSkinLightWidget* subSkin;
    Core::ICommand* sourceListener = nullptr;
    Core::ICommand* inlineSourceListener = nullptr;
    Core::ICommand* modelListener = nullptr;
    Core::ICommand* loadedListener = nullptr;
    // Refreshed by the reads.
    mutable CSubSkinPersistentData value;
    mutable bool isDirty = true;
    bool isApplying = false;
    bool isCaptured = false;
};

} // namespace Mirren::AppEngine
