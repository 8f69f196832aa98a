// Hands value wrappers to the skin model that publishes them, which then keeps them for its own
// lifetime: the proxies registered over a wrapper do not own their source.
#pragma once

namespace Mirren::AppEngine
{
class ISkinModel;
}

namespace Mirren::DataModel
{

template<typename T, typename Info>
class TIConstCaptureObject;
template<typename T, typename Info>
class TICaptureObject;

namespace Objects
{
class IConstParamInfo;
class IConstStringInfo;
} // namespace Objects

// model takes wrapper (a parameter or a string, read-only or writable) over and destroys it with
// itself, after the model's entries (the proxies over the wrapper) are gone. The result is the
// model's answer; the model takes the wrapper whatever it answers.
bool AdoptConstCaptureValueWrapper(AppEngine::ISkinModel& model,
                                   TIConstCaptureObject<double, Objects::IConstParamInfo>* wrapper);
bool AdoptCaptureValueWrapper(AppEngine::ISkinModel& model,
                              TICaptureObject<double, Objects::IConstParamInfo>* wrapper);
bool AdoptConstCaptureValueWrapper(
    AppEngine::ISkinModel& model,
    TIConstCaptureObject<const char*, Objects::IConstStringInfo>* wrapper);
bool AdoptCaptureValueWrapper(AppEngine::ISkinModel& model,
                              TICaptureObject<const char*, Objects::IConstStringInfo>* wrapper);

} // namespace Mirren::DataModel
