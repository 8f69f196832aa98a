// The writable half that every writable value wrapper adds to its read-only form: typed text and
// gestures.
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/DataModel/CaptureObject.h"

namespace Mirren::DataModel
{

// ReadOnly (a read-only wrapper, whose constructor takes its capture last) made writable but for
// SetValue, which the derived wrapper supplies. Gestures go to the given capture or, when none was
// given, to the read-only form's own.
template<typename ReadOnly>
class TWritableCaptureValueWrapper
    : public ReadOnly,
      public virtual TICaptureObject<typename ReadOnly::ModelValue,
                                     typename ReadOnly::InfoInterface>
{
public:
    template<typename... Arguments>
    explicit TWritableCaptureValueWrapper(Core::ICapture* capture, Arguments... readOnlyArguments)
        : ReadOnly(readOnlyArguments..., capture),
          writableCapture(capture != nullptr ? capture : ReadOnly::GetOwnCapture())
    {
    }
    ~TWritableCaptureValueWrapper() override = default;

    // A parameter reads the text with the description's converter and writes the number limited
    // to the description's range; a text that cannot be read, or a description without converter,
    // writes nothing and fires nothing. A string writes the text.
    void SetValueFromText(const char* text) override
    {
        typename ReadOnly::ModelValue value{};
        if (this->ReadTypedText(text, &value))
            this->SetValue(value);
    }

    void BeginCapture() override { writableCapture->BeginCapture(); }
    void EndCapture() override { writableCapture->EndCapture(); }

private:
    Core::ICapture* const writableCapture;
};

} // namespace Mirren::DataModel
