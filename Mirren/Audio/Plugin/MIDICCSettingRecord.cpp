// Controller settings and their stored form. Settings files and states are outside input: a
// stored channel, number or range end that the controls could not use is refused, not kept.
#include "Mirren/Audio/Plugin/MIDICCSettingRecord.h"

#include "Mirren/Audio/Plugin/MIDISettingReader.h"
#include "Mirren/Audio/Plugin/RelaxedOrder.h"
#include "Mirren/DataModel/ResponseCurve.h"
#include "Mirren/Serialization/DataStream.h"

namespace Mirren::Audio::Plugin
{

namespace
{

// The form written; older forms lack "type" (before 2) or store one "enabled" switch in place of
// "midiEnabled" and "automationEnabled" (before 3).
constexpr int32_t kCCSettingStoredVersion = 3;
// Below this version a complete record is read without its type entry, and the type keeps the
// value it had.
constexpr int32_t kFirstVersionWithType = 2;
// Below this version a complete record is read through its single "enabled" entry, which sets the
// MIDI switch alone.
constexpr int32_t kFirstVersionWithTwoSwitches = 3;

} // namespace

// The member order is a contract: GetValues and the constructor from the interface fill this
// struct by position. Swapping two neighbours of the same type, such as min and max, would still
// compile and exchange their values.
struct CMIDICCSetting::SValues
{
    int channel;
    int number;
    bool isMIDIEnabled;
    bool isAutomationEnabled;
    double min;
    double max;
    int curve;
    int type;

    // Range ends compare as the setters do: neither less nor greater is no change.
    [[nodiscard]] bool Differs(const SValues& other) const noexcept
    {
        return channel != other.channel || number != other.number ||
               isMIDIEnabled != other.isMIDIEnabled ||
               isAutomationEnabled != other.isAutomationEnabled || min < other.min ||
               min > other.min || max < other.max || max > other.max || curve != other.curve ||
               type != other.type;
    }
};

// In the initialisers the name in parentheses is the parameter, so the switch and its default
// start equal. The default is const and keeps this first value, whatever SetAutomationEnabled does
// later.
CMIDICCSetting::CMIDICCSetting(bool isAutomationEnabled)
    : isAutomationEnabled(isAutomationEnabled), isAutomationEnabledDefault(isAutomationEnabled),
      curve(DataModel::kResponseCurveLinear)
{
}

// The default has to be set here, because the assignment below cannot change a const member. The
// assignment then fills the eight atomics, while both events start as new ones.
CMIDICCSetting::CMIDICCSetting(const CMIDICCSetting& other)
    : isAutomationEnabledDefault(other.isAutomationEnabledDefault)
{
    *this = other;
}

// Reads through the virtual getters, so any implementation of the interface can be the source. The
// interface does not show an automation default, hence the fixed false.
CMIDICCSetting::CMIDICCSetting(const IMIDICCSetting& other) : isAutomationEnabledDefault(false)
{
    StoreValues({other.GetChannel(), other.GetNumber(), other.IsMIDIEnabled(),
                 other.IsAutomationEnabled(), other.GetMin(), other.GetMax(), other.GetCurve(),
                 other.GetType()});
}

// The automation default stays that of the target. Self-assignment only writes back the values
// just read.
CMIDICCSetting& CMIDICCSetting::operator=(const CMIDICCSetting& other)
{
    StoreValues(other.GetValues());
    return *this;
}

// Stores field by field and notifies nobody; a caller that owes a notification gives it
// afterwards. A reader on another thread may meet some new fields beside old ones during the call,
// though each field by itself is whole.
void CMIDICCSetting::StoreValues(const SValues& values)
{
    channel.store(values.channel, kRelaxed);
    number.store(values.number, kRelaxed);
    isMIDIEnabled.store(values.isMIDIEnabled, kRelaxed);
    isAutomationEnabled.store(values.isAutomationEnabled, kRelaxed);
    min.store(values.min, kRelaxed);
    max.store(values.max, kRelaxed);
    curve.store(values.curve, kRelaxed);
    type.store(values.type, kRelaxed);
}

// Serves the int and bool fields, where == is enough; min and max have their own setters. The
// value is stored as given, with no range check.
template<typename T>
void CMIDICCSetting::Change(std::atomic<T>& field, T value)
{
    if (field.load(kRelaxed) == value)
        return;
    field.store(value, kRelaxed);
    // Comes after the store, so that a listener calling the getter finds the new value.
    changedEvent.Notify();
}

void CMIDICCSetting::SetMIDIEnabled(bool isEnabled)
{
    Change(isMIDIEnabled, isEnabled);
}

bool CMIDICCSetting::IsMIDIEnabled() const
{
    return isMIDIEnabled.load(kRelaxed);
}

int CMIDICCSetting::GetType() const
{
    return type.load(kRelaxed);
}

void CMIDICCSetting::SetType(int newType)
{
    Change(type, newType);
}

int CMIDICCSetting::GetChannel() const
{
    return channel.load(kRelaxed);
}

void CMIDICCSetting::SetChannel(int newChannel)
{
    Change(channel, newChannel);
}

int CMIDICCSetting::GetNumber() const
{
    return number.load(kRelaxed);
}

void CMIDICCSetting::SetNumber(int newNumber)
{
    Change(number, newNumber);
}

void CMIDICCSetting::SetAutomationEnabled(bool isEnabled)
{
    Change(isAutomationEnabled, isEnabled);
}

bool CMIDICCSetting::IsAutomationEnabled() const
{
    return isAutomationEnabled.load(kRelaxed);
}

int CMIDICCSetting::GetCurve() const
{
    return curve.load(kRelaxed);
}

void CMIDICCSetting::SetCurve(int newCurve)
{
    Change(curve, newCurve);
}

double CMIDICCSetting::GetMin() const
{
    return min.load(kRelaxed);
}

void CMIDICCSetting::SetMin(double newMin)
{
    const double current = min.load(kRelaxed);
    // Both comparisons are false for an equal value and also for NaN, so SetMin with NaN returns
    // here and the stored end stays. With 0.5 stored, 0.5 returns and 0.6 goes on.
    if (!(newMin < current) && !(newMin > current))
        return;
    min.store(newMin, kRelaxed);
    changedEvent.Notify();
}

double CMIDICCSetting::GetMax() const
{
    return max.load(kRelaxed);
}

void CMIDICCSetting::SetMax(double newMax)
{
    const double current = max.load(kRelaxed);
    if (!(newMax < current) && !(newMax > current))
        return;
    max.store(newMax, kRelaxed);
    changedEvent.Notify();
}

// Each field is loaded separately, in the order SValues declares them.
CMIDICCSetting::SValues CMIDICCSetting::GetValues() const
{
    return {GetChannel(), GetNumber(), IsMIDIEnabled(), IsAutomationEnabled(),
            GetMin(),     GetMax(),    GetCurve(),      GetType()};
}

bool CMIDICCSetting::Serialize(Serialization::IWriteDataStream& stream) const
{
    // All entries come from this one copy, so a setter running meanwhile cannot alter what later
    // lines write.
    const SValues values = GetValues();
    bool isComplete = stream.WriteInt32("channel", values.channel);
    // The write stands left of &&, so it runs even after an earlier one failed; reversed, the
    // first failure would skip the remaining entries.
    isComplete = stream.WriteInt32("version", kCCSettingStoredVersion) && isComplete;
    isComplete = stream.WriteInt32("number", values.number) && isComplete;
    isComplete = stream.WriteBool("midiEnabled", values.isMIDIEnabled) && isComplete;
    isComplete = stream.WriteBool("automationEnabled", values.isAutomationEnabled) && isComplete;
    isComplete = WriteMIDISettingName(stream, "curve", GetResponseCurveName(values.curve)) && isComplete;
    isComplete = stream.WriteDouble("min", values.min) && isComplete;
    isComplete = stream.WriteDouble("max", values.max) && isComplete;
    // The type is written as a name, not as its kMIDICCType number, and DeSerialize reads it back
    // as a name.
    isComplete = WriteMIDISettingName(stream, "type", GetMIDICCTypeName(values.type)) && isComplete;
    return isComplete;
}

bool CMIDICCSetting::DeSerialize(Serialization::IReadDataStream& stream)
{
    CMIDISettingReader reader(stream);
    const SValues before = GetValues();
    // Starting from the present values means that an entry which is absent or refused leaves its
    // field as it was.
    SValues read = before;
    const int32_t version = reader.ReadVersion();
    reader.ReadChannel("channel", read.channel);
    reader.ReadNumber("number", read.number);
    // An incremental stream is read by the current entry names whatever its version says.
    if (version >= kFirstVersionWithTwoSwitches || reader.IsIncremental())
    {
        reader.ReadBool("midiEnabled", read.isMIDIEnabled);
        reader.ReadBool("automationEnabled", read.isAutomationEnabled);
    }
    else
    {
        reader.ReadBool("enabled", read.isMIDIEnabled);
        // The old form says nothing about automation, so the default from construction decides: a
        // version 2 record with "enabled" true turns MIDI on in both kinds of setting, but
        // automation on only in an input setting.
        read.isAutomationEnabled = isAutomationEnabledDefault;
    }
    // A complete record without a known curve is linear; an incremental one keeps its curve.
    if (!reader.IsIncremental())
        read.curve = DataModel::kResponseCurveLinear;
    reader.ReadCurveName("curve", read.curve);
    reader.ReadFiniteDouble("min", read.min);
    reader.ReadFiniteDouble("max", read.max);
    // A version 2 record takes the old switch branch above and still has its type read here.
    if (version >= kFirstVersionWithType || reader.IsIncremental())
        reader.ReadCCTypeName("type", read.type);

    // The fields are written together and told once, after the last store, so a listener sees the
    // finished record. Reading back identical values notifies nobody.
    if (read.Differs(before))
    {
        StoreValues(read);
        changedEvent.Notify();
    }
    // False does not mean that nothing was taken: the entries that were read well are already
    // stored.
    return reader.Succeeded();
}

} // namespace Mirren::Audio::Plugin
