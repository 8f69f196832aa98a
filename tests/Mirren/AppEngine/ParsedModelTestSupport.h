// A skin model read from a fixture by the real parser, factory and element creators, with or
// without a pre-parse pass, over a timer provider and an animation clock driven by hand, for the
// tests of the link and selector elements.
#pragma once

#include "Mirren/AppEngine/ModelLinkElements.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/System/MutexThreadInvoker.h"

#include "tests/Mirren/AppEngine/ModelFactoryTestSupport.h"
#include "tests/Mirren/DataModel/TimeLinkProbes.h"

#include <string>
#include <vector>

namespace Mirren::AppEngine::Testing
{

// Both ways every fixture is read.
inline constexpr bool kPreParseModes[] = {false, true};

// The messages of a failed parse, as CParsedModel::Messages gives them: the errors in order, then
// the end.
inline std::vector<std::string> FailedParse(const std::vector<std::string>& errors)
{
    std::vector<std::string> lines;
    for (const std::string& error : errors)
        lines.push_back("0|" + error);
    lines.emplace_back("0|Fatal error: model parsing failed");
    return lines;
}

class CParsedModel
{
public:
    using Param = ISkinModel::Param;
    using ConstParam = ISkinModel::ConstParam;
    using String = ISkinModel::String;
    using Curve = ISkinModel::Curve;

    // Parses the fixture and enables the model, as its owner does after the build. With
    // referencing set, the ids that the pre-parse of that other fixture collected are the only
    // ones referenced (isPreParsing is then ignored).
    CParsedModel(const std::string& fixture, bool isPreParsing, const char* referencing = nullptr)
        : file(ModelFixture(fixture)), previousClock(SetAnimatedLinkClock(&clock))
    {
        CSkinModelFactory factory(&log, &parser, &model, nullptr);
        if (referencing != nullptr)
        {
            EXPECT_TRUE(factory.PreParseModel(ModelFixture(referencing).c_str())) << referencing;
        }
        isParsed = factory.ParseModel(file.c_str(), isPreParsing);
        model.SetEnabled(true);
    }
    CParsedModel(const CParsedModel&) = delete;
    CParsedModel& operator=(const CParsedModel&) = delete;
    ~CParsedModel() { SetAnimatedLinkClock(previousClock); }

    // The object registered under id as T, or null.
    template<typename T>
    [[nodiscard]] T* Find(const std::string& id)
    {
        return model.GetObjects().GetTypedObject<T>(id.c_str(), false);
    }
    [[nodiscard]] Param& P(const std::string& id)
    {
        Param* const found = Find<Param>(id);
        EXPECT_NE(found, nullptr) << id;
        return found != nullptr ? *found : missing;
    }

    // Every message but the progress texts, as "<severity>|<text>".
    [[nodiscard]] std::vector<std::string> Messages() const { return ReportedMessages(log); }

    std::string file;
    DataModel::Testing::CManualClock clock;
    DataModel::Testing::CManualTimerProvider timers{clock};
    System::CMutexThreadInvoker invoker;
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser{&log};
    CSkinModel model{&timers, &invoker, nullptr, &log};
    bool isParsed = false;

private:
    const System::IPerformanceCounter* previousClock;
    // What P answers for an id that names no parameter, after the failed expectation.
    DataModel::Objects::CCaptureParam missing;
};

} // namespace Mirren::AppEngine::Testing
