// Hands value wrappers to the skin model that publishes them, which then keeps them for its own
// lifetime: the proxies registered over a wrapper do not own their source.
#pragma once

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
} // namespace Mirren::DataModel

namespace Mirren::AppEngine
{

class ISkinModel;

// model takes wrapper (a parameter or a string, read-only or writable) over and destroys it with
// itself, after the model's entries (the proxies over the wrapper) are gone. The result is the
// model's answer; the model takes the wrapper whatever it answers.
bool AdoptConstCaptureValueWrapper(
    ISkinModel& model,
    DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>* wrapper);
bool AdoptCaptureValueWrapper(
    ISkinModel& model,
    DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>* wrapper);
bool AdoptConstCaptureValueWrapper(
    ISkinModel& model,
    DataModel::TIConstCaptureObject<const char*, DataModel::Objects::IConstStringInfo>* wrapper);
bool AdoptCaptureValueWrapper(
    ISkinModel& model,
    DataModel::TICaptureObject<const char*, DataModel::Objects::IConstStringInfo>* wrapper);

} // namespace Mirren::AppEngine
