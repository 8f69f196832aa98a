// What every kind of model value shares: the set event against the value-changed event, storing
// without the set path, the gesture bracket, and the lock around writes.
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"

#include "CaptureProbes.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace Mirren::DataModel
{
namespace
{

using Testing::CEventCounter;

// Each kind gives two different values, a way to set a value equal to the held one through
// another object or buffer where the kind allows it, and a test of which value is held.
struct SParamKind
{
    Objects::CCaptureParam object;

    // Makes room in the range for both test values, 1.0 and 2.0.
    SParamKind() { object.GetWritableInfo().SetMax(10.0); }
    void SetFirst() { object.SetValue(1.0); }
    void SetSecond() { object.SetValue(2.0); }
    void ApplySecond() { object.ApplyValue(2.0); }
    void SetEqual() { object.SetValue(object.GetValue()); }
    [[nodiscard]] bool HoldsSecond() const { return object.GetValue() == 2.0; }
};

struct SStringKind
{
    Objects::CCaptureString object;

    void SetFirst() { object.SetValue("first"); }
    void SetSecond() { object.SetValue("second"); }
    void ApplySecond() { object.ApplyValue("second"); }
    void SetEqual()
    {
        // The copy gives SetValue another address with the same characters, so the test passes
        // only if strings are compared by content.
        const std::string copy = object.GetValue();
        object.SetValue(copy.c_str());
    }
    [[nodiscard]] bool HoldsSecond() const { return std::string(object.GetValue()) == "second"; }
};

struct SCurveKind
{
    // Declared before the object, so both functions are constructed earlier and destroyed later
    // than the curve that receives them.
    const Math::CConstantFunction first{1.0};
    const Math::CConstantFunction second{2.0};
    Objects::CCaptureCurve object;

    void SetFirst() { object.SetValue(first); }
    void SetSecond() { object.SetValue(second); }
    void ApplySecond() { object.ApplyValue(second); }
    // Only the held object itself is equal to a curve.
    void SetEqual() { object.SetValue(object.GetValue()); }
    // The functions are constant, so evaluating at any point tells them apart; 0.0 has no special
    // meaning.
    [[nodiscard]] bool HoldsSecond() const { return object.GetValue().Evaluate(0.0) == 2.0; }
};

struct SSurfaceKind
{
    const Math::CConstantBinaryFunction first{1.0};
    const Math::CConstantBinaryFunction second{2.0};
    Objects::CCaptureSurface object;

    void SetFirst() { object.SetValue(first); }
    void SetSecond() { object.SetValue(second); }
    void ApplySecond() { object.ApplyValue(second); }
    void SetEqual() { object.SetValue(object.GetValue()); }
    [[nodiscard]] bool HoldsSecond() const { return object.GetValue().Evaluate(0.0, 0.0) == 2.0; }
};

struct SCustomPropertyKind
{
    // Must stay the first member: both probes receive it in their initializers, and members are
    // initialized in order of declaration.
    Testing::SPropertyCounters counters;
    const Testing::CPropertyProbe first{counters, 1};
    const Testing::CPropertyProbe second{counters, 2};
    Objects::CCaptureCustomProperty object;

    void SetFirst() { object.SetValue(first); }
    void SetSecond() { object.SetValue(second); }
    void ApplySecond() { object.ApplyValue(second); }
    void SetEqual()
    {
        // A separate probe with the held content. Properties count as equal by content, unlike
        // curves and surfaces, where only the held object itself is equal. The probe ends with
        // this call, so the property must not keep a pointer to it.
        const Testing::CPropertyProbe equal(counters, Testing::GetProbeContent(object.GetValue()));
        object.SetValue(equal);
    }
    [[nodiscard]] bool HoldsSecond() const
    {
        return Testing::GetProbeContent(object.GetValue()) == 2;
    }
};

// Each test gets a new Kind with its own object. The tests reach it through this->kind because the
// base class depends on the template parameter.
template<typename Kind>
class CaptureObjectTest : public ::testing::Test
{
protected:
    Kind kind;
};

using Kinds =
    ::testing::Types<SParamKind, SStringKind, SCurveKind, SSurfaceKind, SCustomPropertyKind>;
TYPED_TEST_SUITE(CaptureObjectTest, Kinds);

TYPED_TEST(CaptureObjectTest, SettingAnEqualValueFiresTheSetEventOnly)
{
    // Runs before the counters are attached, so only the equal write is counted.
    this->kind.SetFirst();
    CEventCounter set(this->kind.object.GetSetEvent());
    CEventCounter changed(this->kind.object.GetValueChangedEvent());

    this->kind.SetEqual();

    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_EQ(changed.GetCount(), 0);
}

TYPED_TEST(CaptureObjectTest, SettingAnotherValueFiresBothWithTheNewValueInPlace)
{
    this->kind.SetFirst();
    bool heldSecondWhenChanged = false;
    bool heldSecondWhenSet = false;
    bool wasChangedBeforeSet = false;
    // The callback looks at the object from inside the event, which proves that the new value is
    // stored before listeners run.
    CEventCounter changed(this->kind.object.GetValueChangedEvent(),
                          [&] { heldSecondWhenChanged = this->kind.HoldsSecond(); });
    CEventCounter set(this->kind.object.GetSetEvent(),
                      [&]
                      {
                          heldSecondWhenSet = this->kind.HoldsSecond();
                          // If the set event came first, the count would still be 0 at this
                          // moment. The counter named changed is declared earlier, so it outlives
                          // the callback that refers to it.
                          wasChangedBeforeSet = changed.GetCount() == 1;
                      });

    this->kind.SetSecond();

    EXPECT_EQ(changed.GetCount(), 1);
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_TRUE(heldSecondWhenChanged);
    EXPECT_TRUE(heldSecondWhenSet);
    EXPECT_TRUE(wasChangedBeforeSet);
}

TYPED_TEST(CaptureObjectTest, ApplyValueStoresWithoutTheSetEvent)
{
    this->kind.SetFirst();
    CEventCounter set(this->kind.object.GetSetEvent());
    CEventCounter changed(this->kind.object.GetValueChangedEvent());

    this->kind.ApplySecond();

    EXPECT_TRUE(this->kind.HoldsSecond());
    // Storing through ApplyValue still reports the change; only the set event is left out.
    // Listeners of the set event therefore never learn of such a write.
    EXPECT_EQ(changed.GetCount(), 1);
    EXPECT_EQ(set.GetCount(), 0);
}

TYPED_TEST(CaptureObjectTest, GestureBracketFiresOncePerStateChange)
{
    auto& object = this->kind.object;
    std::vector<bool> capturedAtBegin;
    std::vector<bool> capturedAtEnd;
    // Recording the state instead of counting tells two things at once: the length gives the
    // number of events, and each entry shows whether the state had already switched when the event
    // fired.
    CEventCounter begin(object.GetBeginCaptureEvent(),
                        [&] { capturedAtBegin.push_back(object.IsCaptured()); });
    CEventCounter end(object.GetEndCaptureEvent(),
                      [&] { capturedAtEnd.push_back(object.IsCaptured()); });
    CEventCounter changed(object.GetValueChangedEvent());
    CEventCounter set(object.GetSetEvent());

    object.EndCapture();
    EXPECT_TRUE(capturedAtEnd.empty()) << "an end without a begin does nothing";
    object.BeginCapture();
    // The repeated begin and the repeated end below must add no events, so the doubled bracket
    // still reports one begin and one end.
    object.BeginCapture();
    EXPECT_TRUE(object.IsCaptured());
    object.EndCapture();
    object.EndCapture();

    EXPECT_FALSE(object.IsCaptured());
    // One entry each: already captured when the begin fires, and already released when the end
    // fires.
    EXPECT_EQ(capturedAtBegin, std::vector<bool>{true});
    EXPECT_EQ(capturedAtEnd, std::vector<bool>{false});
    EXPECT_EQ(changed.GetCount(), 0) << "a gesture leaves the value alone";
    EXPECT_EQ(set.GetCount(), 0);
}

TYPED_TEST(CaptureObjectTest, InterfacesReachOneObjectAndOneDescription)
{
    auto& object = this->kind.object;
    using Object = std::remove_reference_t<decltype(object)>;
    using Value = typename Object::Value;
    using Info = std::remove_cvref_t<decltype(object.GetInfo())>;
    // These bindings also check at compile time that each kind converts to the writable, the
    // read-only and the gesture interface.
    TICaptureObject<Value, Info>& writable = object;
    const TIConstCaptureObject<Value, Info>& readOnly = object;
    Core::ICapture& capture = object;

    // Compares addresses, not contents: a change made through the writable description must be
    // visible through the read-only one without any copying.
    EXPECT_EQ(&readOnly.GetInfo(), &readOnly.GetConstInfo());
    EXPECT_EQ(&readOnly.GetInfo(), &object.GetWritableInfo());
    // A gesture begun through one interface is seen through another, and the listener below,
    // attached through the writable interface, hears a write made on the object itself.
    capture.BeginCapture();
    EXPECT_TRUE(readOnly.IsCaptured());
    CEventCounter changed(writable.GetValueChangedEvent());
    this->kind.SetSecond();
    EXPECT_EQ(changed.GetCount(), 1);
}

// A parameter over a shared lock, as the multi-threaded values build it.
class CLockedParam
    : public TCaptureObject<Objects::IConstParamInfo, Objects::CParamInfo, Core::CEventProvider>
{
public:
    explicit CLockedParam(Core::ILock* lock) : TCaptureObject(lock) {}
    // Returns a new copy because callers own and free the text; handing out the literal would make
    // them free static storage.
    [[nodiscard]] const char* GetValueAsText() const override { return Core::StringDuplicate(""); }
    void SetValueFromText(const char*) override {}
};

TEST(CaptureObjectLockTest, WritesAndTheirListenersRunInsideTheLock)
{
    // Declared before the parameter, so the lock still exists while the parameter is destroyed.
    Testing::CLockProbe lock;
    CLockedParam param(&lock);
    param.GetWritableInfo().SetMax(10.0);
    std::vector<int> depths;
    // A depth of 1 means that the listener runs inside one lock; 0 would mean that the event fired
    // after the release, and 2 that the lock was taken twice.
    const auto recordDepth = [&] { depths.push_back(lock.GetDepth()); };
    CEventCounter changed(param.GetValueChangedEvent(), recordDepth);
    CEventCounter set(param.GetSetEvent(), recordDepth);
    CEventCounter begin(param.GetBeginCaptureEvent(), recordDepth);
    CEventCounter end(param.GetEndCaptureEvent(), recordDepth);

    param.SetValue(1.0);
    param.ApplyValue(2.0);
    param.BeginCapture();
    param.EndCapture();

    // Five events from four calls: SetValue fires changed and set, ApplyValue fires changed only,
    // and the begin and the end fire one each.
    EXPECT_EQ(depths, (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ(lock.GetDepth(), 0);
    // One lock for each of the four calls. Setting the maximum on the description before them took
    // none, or the total would be higher.
    EXPECT_EQ(lock.GetNumLocks(), 4);
}

TEST(CaptureObjectLockTest, ReadsTakeNoLock)
{
    Testing::CLockProbe lock;
    CLockedParam param(&lock);

    EXPECT_EQ(param.GetValue(), 0.0);
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_EQ(param.GetInfo().GetMax(), 0.0);

    // Reading the value, the state and the description leaves the lock untouched, so a reader gets
    // no protection from it against a write on another thread.
    EXPECT_EQ(lock.GetNumLocks(), 0);
}

TEST(CaptureObjectLockTest, UnchangedWritesStillReleaseTheLock)
{
    Testing::CLockProbe lock;
    CLockedParam param(&lock);

    // The parameter starts at 0.0, so this write changes nothing, and the end below has no begin.
    // Each still takes the lock once, and the depth of 0 shows that these paths release it too.
    param.SetValue(0.0);
    param.EndCapture();

    EXPECT_EQ(lock.GetNumLocks(), 2);
    EXPECT_EQ(lock.GetDepth(), 0);
}

} // namespace
} // namespace Mirren::DataModel
