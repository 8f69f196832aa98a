// Value wrappers handed to a skin model live as long as the model, and the proxies it registers
// over them are gone before them.
#include "Mirren/AppEngine/ValueWrapperAdoption.h"

#include "tests/Mirren/DataModel/SkinModelDoubles.h"
#include "tests/Mirren/DataModel/TimerProxySteppedTimer.h"

#include "Mirren/DataModel/CaptureParamTimerProxy.h"
#include "Mirren/Core/Value.h"
#include "Mirren/Core/ValueEquals.h"
#include "Mirren/DataModel/ControlValueWrappers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::DataModel
{
namespace
{

// A plain value whose wrappers record their destruction, and whether their source was still
// there when a proxy over them went away.
class CRecordedCountWrapper final : public CIntValueWrapper
{
public:
    CRecordedCountWrapper(Core::TIValue<int>* target, std::vector<std::string>& destroyed)
        : CIntValueWrapper(target, &Core::TIConstValue<int>::GetValue,
                           &Core::TIValue<int>::SetValue, nullptr, nullptr),
          destroyed(destroyed)
    {
    }
    ~CRecordedCountWrapper() override { destroyed.push_back("wrapper"); }

private:
    std::vector<std::string>& destroyed;
};

class CProxyProbe final : public Objects::CCaptureParamTimerProxy
{
public:
    CProxyProbe(WritableSource* source, System::ITimerProvider* timers,
                std::vector<std::string>& destroyed)
        : CCaptureParamTimerProxy(source, timers), destroyed(destroyed)
    {
    }
    ~CProxyProbe() override { destroyed.push_back("proxy"); }

private:
    std::vector<std::string>& destroyed;
};

TEST(ValueWrapperAdoptionTest, TheModelDestroysTheWrapperAfterTheProxiesOverIt)
{
    Core::TValue<int, Core::CEventProvider, Core::DefaultEqualFunctor<int>> count;
    Testing::CSteppedTimerProvider timers;
    std::vector<std::string> destroyed;
    {
        Testing::CSkinModelDouble model("gui", nullptr);
        auto* const readOnly = new CRecordedCountWrapper(&count, destroyed);
        auto* const writable = new CRecordedCountWrapper(&count, destroyed);
        EXPECT_TRUE(AdoptConstCaptureValueWrapper(model, readOnly));
        EXPECT_TRUE(AdoptCaptureValueWrapper(model, writable));
        EXPECT_TRUE(model.AddParamThreadProxy("dsp.audio_io_configuration",
                                              new CProxyProbe(writable, &timers, destroyed),
                                              nullptr, true));
        EXPECT_TRUE(destroyed.empty());
        EXPECT_EQ(model.GetOwnedCount(), 3u);
    }
    EXPECT_EQ(destroyed, (std::vector<std::string>{"proxy", "wrapper", "wrapper"}));
    EXPECT_TRUE(timers.GetTimers().empty());
}

} // namespace
} // namespace Mirren::DataModel
