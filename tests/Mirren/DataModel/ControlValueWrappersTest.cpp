// The value wrappers of plain values and the timer proxies' pause switches: a plain value read and
// written through its interfaces, and the pause switch of every timer proxy class.
#include "Mirren/DataModel/ControlValueWrappers.h"

#include "CaptureProbes.h"
#include "TimerProxySteppedTimer.h"

#include "Mirren/Core/Value.h"
#include "Mirren/Core/ValueEquals.h"
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/CaptureObjectTimerProxy.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::DataModel
{
namespace
{

using Objects::CParamInfo;
using Testing::CEventCounter;
using Testing::CSteppedTimerProvider;

// A wide real range, so that the text and the read value show what the setter kept.
CParamInfo WideInfo()
{
    return CParamInfo(Objects::kParamTypeReal, -1e12, 1e12, 0.0);
}

TEST(ControlValueWrappersTest, APlainValueIsReadAndWrittenThroughItsInterfaces)
{
    // Both wrappers receive this object's address, so it is declared first and destroyed last.
    Core::TValue<int, Core::CEventProvider, Core::DefaultEqualFunctor<int>> configuration;
    // The wrapper reaches the value through the getter and setter given as member pointers, and it
    // learns of changes from the event passed after them.
    const std::unique_ptr<IParamObject> selected(CreateCaptureValueWrapper<CIntValueWrapper>(
        &configuration, WideInfo(), &Core::TIConstValue<int>::GetValue,
        &Core::TIValue<int>::SetValue, &configuration.GetValueChangedEvent(), nullptr));
    // No setter is passed here, so this wrapper can only read the value.
    const std::unique_ptr<IConstParamObject> latency(
        CreateConstCaptureValueWrapper<CConstIntValueWrapper>(
            &configuration, WideInfo(), &Core::TIConstValue<int>::GetValue,
            &configuration.GetValueChangedEvent(), nullptr));
    // The counter listens on the read-only wrapper while the write below goes through the other
    // one. The two share only the configuration, so a count of 1 shows that the event travelled
    // through it.
    CEventCounter changed(latency->GetValueChangedEvent());

    // The conversion to int cuts off the fraction: 3.7 is kept as 3, not rounded to 4, and both
    // wrappers then work from that 3.
    selected->SetValue(3.7);

    EXPECT_EQ(configuration.GetValue(), 3);
    EXPECT_EQ(latency->GetValue(), 3.0);
    EXPECT_EQ(changed.GetCount(), 1);
}

// One timer proxy class with a source of its kind, for the pause switch tests.
struct SControlValueWrappersParamKind
{
    using Source = Objects::CCaptureParam;
    using Proxy = Objects::CCaptureParamTimerProxy;
    using Switch = CParamProxyPauseSwitch;
    // With the maximum at 100, the step of 7 that the test writes lies below the upper end of the
    // range.
    static void Prepare(Source& source) { source.GetWritableInfo().SetMax(100.0); }
    static void Change(Source& source, int step) { source.SetValue(step); }
};

// Source, Prepare and Change come from the base; the two aliases declared here hide the base's, so
// the same source is tested behind the read-only proxy.
struct SConstParamKind : SControlValueWrappersParamKind
{
    using Proxy = Objects::CConstCaptureParamTimerProxy;
    using Switch = CConstParamProxyPauseSwitch;
};

struct SControlValueWrappersCurveKind
{
    using Source = Objects::CCaptureCurve;
    using Proxy = TConstCaptureObjectTimerProxy<const Math::IFunction&, Objects::IConstCurveInfo>;
    using Switch = CCurveProxyPauseSwitch;
    static void Prepare(Source&) {}
    // The temporary function lives only until the end of this statement, so the curve can't rely
    // on its address afterwards.
    static void Change(Source& source, int step) { source.SetValue(Math::CConstantFunction(step)); }
};

struct SControlValueWrappersStringKind
{
    using Source = Objects::CCaptureString;
    // The writable proxy: its switch reaches it through its read-only class.
    using Proxy = TCaptureObjectTimerProxy<const char*, Objects::IConstStringInfo>;
    using Switch = CStringProxyPauseSwitch;
    static void Prepare(Source&) {}
    // The characters belong to a temporary string that is destroyed when the statement ends, so
    // the pointer is good only during the call.
    static void Change(Source& source, int step) { source.SetValue(std::to_string(step).c_str()); }
};

struct SControlValueWrappersSurfaceKind
{
    using Source = Objects::CCaptureSurface;
    using Proxy =
        TConstCaptureObjectTimerProxy<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>;
    using Switch = CSurfaceProxyPauseSwitch;
    static void Prepare(Source&) {}
    static void Change(Source& source, int step)
    {
        source.SetValue(Math::CConstantBinaryFunction(step));
    }
};

struct SControlValueWrappersCustomPropertyKind
{
    using Source = Objects::CCaptureCustomProperty;
    using Proxy = TConstCaptureObjectTimerProxy<const Objects::IDynamicPropertyValue&,
                                                Objects::IConstCustomPropertyInfo>;
    using Switch = CCustomPropertyProxyPauseSwitch;
    static void Prepare(Source&) {}
    static void Change(Source& source, int step)
    {
        source.SetValue(Testing::CPropertyProbe(counters, step));
    }
    // Change is static and has no object to keep the counters in, so they are static too. They are
    // shared by every probe made here and are not reset between tests.
    static inline Testing::SPropertyCounters counters;
};

// The fixture holds no state; it exists to carry the Kind parameter, from which the test body
// takes its source, proxy and switch types.
template<typename Kind>
class PauseSwitchTest : public ::testing::Test
{
};

using ControlValueWrappersKinds =
    ::testing::Types<SControlValueWrappersParamKind, SConstParamKind,
                     SControlValueWrappersCurveKind, SControlValueWrappersStringKind,
                     SControlValueWrappersSurfaceKind, SControlValueWrappersCustomPropertyKind>;
TYPED_TEST_SUITE(PauseSwitchTest, ControlValueWrappersKinds);

// The steps follow one change through a pause: it is made while the proxy is paused, held back
// over one tick, and delivered by the first tick after the pause ends.
TYPED_TEST(PauseSwitchTest, SwitchingOnStopsTheRefreshAtOnceAndOffDeliversWhatWaited)
{
    using Kind = TypeParam;
    using Target = typename Kind::Switch::TargetType;
    // The proxy is given pointers to the provider and the source, so both are declared before it
    // and outlive it.
    CSteppedTimerProvider timers;
    typename Kind::Source source;
    Kind::Prepare(source);
    typename Kind::Proxy proxy(&source, &timers);
    const CParamInfo booleanInfo(Objects::kParamTypeBoolean, 0.0, 1.0, 0.0, "paused");
    // The member pointers are taken from the switch's TargetType, to which the proxy's address
    // must convert. Null stands where the plain value test passes a changed event, yet the switch
    // still reports its own writes, as the counts of 1 and 2 show.
    const std::unique_ptr<IParamObject> pauseSwitch(
        CreateCaptureValueWrapper<typename Kind::Switch>(&proxy, booleanInfo, &Target::IsPaused,
                                                         &Target::SetPaused, nullptr, nullptr));
    CEventCounter switchChanged(pauseSwitch->GetValueChangedEvent());
    CEventCounter proxyChanged(proxy.GetValueChangedEvent());
    EXPECT_EQ(pauseSwitch->GetValue(), 0.0);

    pauseSwitch->SetValue(1.0);
    EXPECT_TRUE(proxy.IsPaused());
    EXPECT_EQ(pauseSwitch->GetValue(), 1.0);
    EXPECT_EQ(switchChanged.GetCount(), 1);
    Kind::Change(source, 7);
    // Without the pause this tick would report the change to 7, so the count of 0 shows that the
    // pause took effect at once.
    timers.Tick();
    EXPECT_EQ(proxyChanged.GetCount(), 0);

    // The switch is written as text this time; "0" must reach the same setter as the number 0 and
    // end the pause.
    pauseSwitch->SetValueFromText("0");
    EXPECT_FALSE(proxy.IsPaused());
    EXPECT_EQ(switchChanged.GetCount(), 2);
    // Ending the pause does not deliver the change by itself here: the tick does, and it fires one
    // event for the change made earlier.
    timers.Tick();
    EXPECT_EQ(proxyChanged.GetCount(), 1);

    // Any number but zero pauses.
    pauseSwitch->SetValue(0.3);
    EXPECT_TRUE(proxy.IsPaused());
}

} // namespace
} // namespace Mirren::DataModel
