// The edit controller of the tests: texts are the plain value with one decimal and the units.
#include "tests/Mirren/Audio/PluginHost/VST3Host/ControllerDouble.h"

#include "Mirren/System/UTF8.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

namespace Mirren::Audio::VST3Host::Testing
{

using Steinberg::kResultFalse;
using Steinberg::kResultOk;

// Answers the edit-controller interface from a table of parameters that is filled here once and
// searched by id. Since the table never changes size, values are read and written through each
// entry's atomic without a lock; only the log of writes needs the mutex. The calls from initialize
// to createView pass through CountCall, including those the double makes to itself while
// converting texts. setParamNormalized is the one call that changes a value, and it also logs the
// write and may echo it.
CControllerDouble::CControllerDouble(const std::vector<SControllerParameter>& parameters)
    : entries(std::make_unique<SEntry[]>(parameters.size())),
      count(static_cast<int>(parameters.size()))
{
    // Entries are filled in place because an atomic member makes SEntry impossible to copy or
    // move.
    for (int index = 0; index < count; ++index)
    {
        entries[index].parameter = parameters[index];
        entries[index].normalized = parameters[index].normalized;
    }
}

CControllerDouble::~CControllerDouble() = default;

// Linear search: with duplicate ids the first entry wins, and an unknown id gives null, which
// callers must check.
CControllerDouble::SEntry* CControllerDouble::Find(Steinberg::Vst::ParamID id)
{
    for (int index = 0; index < count; ++index)
    {
        if (entries[index].parameter.id == id)
            return &entries[index];
    }
    return nullptr;
}

// A default-constructed thread id matches no running thread, so nothing is counted until
// CountCallsFrom names one. Naming another thread later keeps the tally.
void CControllerDouble::CountCall() noexcept
{
    if (std::this_thread::get_id() == countedThread.load())
        ++countedCalls;
}

std::vector<SNormalizedWrite> CControllerDouble::TakeWrites()
{
    const std::lock_guard<std::mutex> guard(writesMutex);
    // Taking and emptying the log under one lock means a concurrent write lands either in this
    // result or in the next one.
    return std::exchange(writes, {});
}

Steinberg::tresult CControllerDouble::queryInterface(const Steinberg::TUID iid, void** object)
{
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IEditController::iid))
    {
        addRef();
        *object = this;
        return kResultOk;
    }
    *object = nullptr;
    return Steinberg::kNoInterface;
}

Steinberg::uint32 CControllerDouble::addRef()
{
    return ++referenceCount;
}

// The tests own the double: the count only shows the references taken and given back.
Steinberg::uint32 CControllerDouble::release()
{
    return --referenceCount;
}

Steinberg::tresult CControllerDouble::initialize(Steinberg::FUnknown*)
{
    CountCall();
    return kResultOk;
}

Steinberg::tresult CControllerDouble::terminate()
{
    CountCall();
    return kResultOk;
}

Steinberg::tresult CControllerDouble::setComponentState(Steinberg::IBStream*)
{
    CountCall();
    return kResultOk;
}

Steinberg::tresult CControllerDouble::setState(Steinberg::IBStream*)
{
    CountCall();
    return kResultOk;
}

Steinberg::tresult CControllerDouble::getState(Steinberg::IBStream*)
{
    CountCall();
    return kResultOk;
}

Steinberg::int32 CControllerDouble::getParameterCount()
{
    CountCall();
    return count;
}

Steinberg::tresult CControllerDouble::getParameterInfo(Steinberg::int32 paramIndex,
                                                       Steinberg::Vst::ParameterInfo& info)
{
    CountCall();
    // The range check must come first, as it guards the table access after it.
    if (paramIndex < 0 || paramIndex >= count || entries[paramIndex].parameter.isInfoRefused)
        return kResultFalse;
    const SControllerParameter& parameter = entries[paramIndex].parameter;
    info.id = parameter.id;
    // copy adds no terminator, so info must arrive zeroed for a shorter title or units to end
    // properly.
    parameter.title.copy(info.title, std::size(info.title) - 1);
    parameter.units.copy(info.units, std::size(info.units) - 1);
    info.stepCount = parameter.stepCount;
    info.defaultNormalizedValue = parameter.defaultNormalized;
    info.flags = parameter.flags;
    info.unitId = parameter.unitId;
    return kResultOk;
}

Steinberg::tresult CControllerDouble::getParamStringByValue(Steinberg::Vst::ParamID id,
                                                            Steinberg::Vst::ParamValue normalized,
                                                            Steinberg::Vst::String128 text)
{
    CountCall();
    SEntry* entry = Find(id);
    if (entry == nullptr || entry->parameter.isTextRefused)
        return kResultFalse;
    char narrow[64];
    // With a range of -60 to 0 and units "dB", 0.5 becomes -30 and the text "-30.0 dB". The nested
    // conversion counts as a second call.
    std::snprintf(narrow, sizeof(narrow), "%.1f", normalizedParamToPlain(id, normalized));
    const std::u16string wide = System::UTF8ToUTF16(narrow) + u" " + entry->parameter.units;
    wide.copy(text, 127);
    // copy does not terminate the text; the limit of 127 keeps the last element of String128 free
    // for this zero.
    text[std::min<size_t>(wide.size(), 127)] = 0;
    return kResultOk;
}

Steinberg::tresult CControllerDouble::getParamValueByString(Steinberg::Vst::ParamID id,
                                                            Steinberg::Vst::TChar* text,
                                                            Steinberg::Vst::ParamValue& normalized)
{
    CountCall();
    if (Find(id) == nullptr)
        return kResultFalse;
    const std::string narrow = System::UTF16ToUTF8(std::u16string_view(text));
    char* end = nullptr;
    // strtod stops at the first character that is not part of the number, so "-30.0 dB" reads as
    // -30 and units are ignored. Text without a leading number leaves end at the start and is
    // refused, with normalized untouched.
    const double plain = std::strtod(narrow.c_str(), &end);
    if (end == narrow.c_str())
        return kResultFalse;
    normalized = plainParamToNormalized(id, plain);
    return kResultOk;
}

Steinberg::Vst::ParamValue CControllerDouble::normalizedParamToPlain(
    Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized)
{
    CountCall();
    const SEntry* entry = Find(id);
    if (entry == nullptr)
        return 0.0;
    const SControllerParameter& parameter = entry->parameter;
    // Linear and unclamped: a normalized value outside 0 to 1 gives a plain value outside the
    // range.
    return parameter.minimum + normalized * (parameter.maximum - parameter.minimum);
}

Steinberg::Vst::ParamValue CControllerDouble::plainParamToNormalized(
    Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue plain)
{
    CountCall();
    const SEntry* entry = Find(id);
    if (entry == nullptr)
        return 0.0;
    const SControllerParameter& parameter = entry->parameter;
    // Inverse of normalizedParamToPlain, also unclamped; minimum and maximum must differ, as their
    // distance is the divisor.
    return (plain - parameter.minimum) / (parameter.maximum - parameter.minimum);
}

Steinberg::Vst::ParamValue CControllerDouble::getParamNormalized(Steinberg::Vst::ParamID id)
{
    CountCall();
    const SEntry* entry = Find(id);
    return entry == nullptr ? 0.0 : entry->normalized.load();
}

Steinberg::tresult CControllerDouble::setParamNormalized(Steinberg::Vst::ParamID id,
                                                         Steinberg::Vst::ParamValue value)
{
    CountCall();
    {
        // Logged before the lookup, so writes to unknown ids are recorded too. The lock ends with
        // this block, so the echo below runs without holding it.
        const std::lock_guard<std::mutex> guard(writesMutex);
        writes.push_back({id, value, std::this_thread::get_id()});
    }
    SEntry* entry = Find(id);
    if (entry == nullptr)
        return kResultFalse;
    // Stored before the echo, so a read made during SetValueFromPlugin already sees the new value.
    entry->normalized = value;
    if (echoTarget != nullptr)
        echoTarget->SetValueFromPlugin(id, value);
    return kResultOk;
}

// The handler is not kept: edits reach the collection only through echoTarget.
Steinberg::tresult CControllerDouble::setComponentHandler(Steinberg::Vst::IComponentHandler*)
{
    CountCall();
    return kResultOk;
}

Steinberg::IPlugView* CControllerDouble::createView(Steinberg::FIDString)
{
    CountCall();
    return nullptr;
}

} // namespace Mirren::Audio::VST3Host::Testing
