// The controller setting of one input or output parameter as the plug-in keeps and stores it.
#pragma once

#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/CoreUtilities/DynamicCollection.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/System/MTEventProvider.h"

#include <atomic>

namespace Mirren::Audio::Plugin
{

// Fields are atomics read and written relaxed: the audio thread reads them while another thread
// writes, and a plain field would be a data race; no lock is taken. The stored form has the
// entries "channel", "version" (3), "number", "midiEnabled", "automationEnabled", "curve" (a
// name), "min", "max" and "type" (a name).
class CMIDICCSetting : public virtual IMIDICCSetting, public virtual Serialization::ISerializable
{
public:
    // Output settings start with automation off; isAutomationEnabled is also what an old stored
    // record without the entry gives.
    explicit CMIDICCSetting(bool isAutomationEnabled = false);
    // The other's values, the automation default included; listeners are not copied.
    CMIDICCSetting(const CMIDICCSetting& other);
    // The eight values any setting shows; an old stored record read later gives automation off.
    explicit CMIDICCSetting(const IMIDICCSetting& other);
    // Takes the other's values without notifying and keeps its own listeners: used when a vector
    // of settings moves its elements.
    CMIDICCSetting& operator=(const CMIDICCSetting& other);
    ~CMIDICCSetting() override = default;

    void SetMIDIEnabled(bool isEnabled) override;
    [[nodiscard]] bool IsMIDIEnabled() const override;
    [[nodiscard]] int GetType() const override;
    void SetType(int type) override;
    [[nodiscard]] int GetChannel() const override;
    void SetChannel(int channel) override;
    [[nodiscard]] int GetNumber() const override;
    void SetNumber(int number) override;
    void SetAutomationEnabled(bool isEnabled) override;
    [[nodiscard]] bool IsAutomationEnabled() const override;
    [[nodiscard]] int GetCurve() const override;
    void SetCurve(int curve) override;
    [[nodiscard]] double GetMin() const override;
    void SetMin(double min) override;
    [[nodiscard]] double GetMax() const override;
    void SetMax(double max) override;
    [[nodiscard]] Core::IEventProvider& GetChangedEvent() override { return changedEvent; }
    // Reserved for the set-up dialogs; nothing here notifies it.
    [[nodiscard]] Core::IEventProvider& GetEditEvent() { return editEvent; }

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads every entry it finds, older forms included, and notifies once when a field changed.
    // False when an entry of a complete stream is missing (a missing "version" is the oldest
    // form, not a fault), or an entry holds an unknown name or a value out of range (a channel
    // beyond 0 to 16, a number beyond 0 to 127, a range end that is not finite): that field keeps
    // its value.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    // Stores value and notifies when it differs.
    template<typename T>
    void Change(std::atomic<T>& field, T value);
    // Fields as a plain record, compared to tell whether a read changed anything.
    struct SValues;
    [[nodiscard]] SValues GetValues() const;
    void StoreValues(const SValues& values);

    std::atomic<int> channel{0};
    std::atomic<int> number{0};
    std::atomic<bool> isMIDIEnabled{false};
    std::atomic<bool> isAutomationEnabled;
    const bool isAutomationEnabledDefault;
    std::atomic<double> min{0.0};
    std::atomic<double> max{0.0};
    std::atomic<int> curve;
    std::atomic<int> type{kMIDICCTypeCC};
    System::CMTEventProvider editEvent;
    System::CMTEventProvider changedEvent;
};

// The setting of an input parameter: automation starts on.
class CInputMIDICCSetting : public CMIDICCSetting
{
public:
    CInputMIDICCSetting() : CMIDICCSetting(true) {}
};

// The settings of a plug-in's input parameters and of its output parameters, shown as vectors of
// the interface; the records themselves are reached through GetVector.
using CInputMIDICCSettings =
    CoreUtilities::TDynamicCollection<CInputMIDICCSetting, IMIDICCSetting,
                                      Containers::IVector<IMIDICCSetting>,
                                      Core::TDynamicVector<CInputMIDICCSetting>>;
using COutputMIDICCSettings =
    CoreUtilities::TDynamicCollection<CMIDICCSetting, IMIDICCSetting,
                                      Containers::IVector<IMIDICCSetting>,
                                      Core::TDynamicVector<CMIDICCSetting>>;

} // namespace Mirren::Audio::Plugin
