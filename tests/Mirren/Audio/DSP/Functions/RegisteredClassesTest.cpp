// Every response curve is registered under the class id that stored curves carry: the factory
// creates it in its default state as a curve, only for the curve interface and only for the id
// spelled exactly.
#include "Mirren/Audio/DSP/Functions/BiquadGain.h"
#include "Mirren/Audio/DSP/Functions/BiquadPhaseShift.h"
#include "Mirren/Audio/DSP/Functions/FilterCascadeGainResponse.h"
#include "Mirren/Audio/DSP/Functions/MonoQuadGain.h"
#include "Mirren/Audio/DSP/Functions/MonoQuadPhaseShift.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Runtime/ObjectFactory.h"

#include "tests/Mirren/Math/MemberRecords.h"
#include "tests/Mirren/Math/MiscasedIds.h"
#include "tests/Support/RegisteredClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace
{

using Mirren::Audio::DSP::Functions::CBiquadGain;
using Mirren::Audio::DSP::Functions::CBiquadPhaseShift;
using Mirren::Audio::DSP::Functions::CFilterCascadeGainResponse;
using Mirren::Audio::DSP::Functions::CMonoQuadGain;
using Mirren::Audio::DSP::Functions::CMonoQuadPhaseShift;
using Mirren::Math::IFunction;
using Mirren::Math::Testing::CreateById;
using Mirren::Math::Testing::MiscasedId;
using Mirren::Testing::ExpectIdsInTable;
using Mirren::Testing::ExpectRegisteredAndCreatable;
using Mirren::Testing::RegisteredPair;

// No class name of the table starts with a tab: only the named classes are selected. The other
// curves of the namespace belong to the effects that publish them.
constexpr std::string_view kNoClassNamePrefix = "\t";

TEST(ResponseCurveRegisteredClassesTest, EveryCurveCarriesItsTableIdsAndIsCreatable)
{
    ExpectIdsInTable<CBiquadGain, IFunction>("Mirren::Audio::DSP::Functions::CBiquadGain");
    ExpectIdsInTable<CBiquadPhaseShift, IFunction>(
        "Mirren::Audio::DSP::Functions::CBiquadPhaseShift");
    ExpectIdsInTable<CMonoQuadGain, IFunction>("Mirren::Audio::DSP::Functions::CMonoQuadGain");
    ExpectIdsInTable<CMonoQuadPhaseShift, IFunction>(
        "Mirren::Audio::DSP::Functions::CMonoQuadPhaseShift");
    ExpectIdsInTable<CFilterCascadeGainResponse, IFunction>(
        "Mirren::Audio::DSP::Functions::CFilterCascadeGainResponse");
    ExpectRegisteredAndCreatable(kNoClassNamePrefix,
                                 {"Mirren::Audio::DSP::Functions::CBiquadGain",
                                  "Mirren::Audio::DSP::Functions::CBiquadPhaseShift",
                                  "Mirren::Audio::DSP::Functions::CMonoQuadGain",
                                  "Mirren::Audio::DSP::Functions::CMonoQuadPhaseShift",
                                  "Mirren::Audio::DSP::Functions::CFilterCascadeGainResponse"},
                                 {RegisteredPair<CBiquadGain, IFunction>(),
                                  RegisteredPair<CBiquadPhaseShift, IFunction>(),
                                  RegisteredPair<CMonoQuadGain, IFunction>(),
                                  RegisteredPair<CMonoQuadPhaseShift, IFunction>(),
                                  RegisteredPair<CFilterCascadeGainResponse, IFunction>()});
}

// What the factory creates is the default object: identity sections, the silent first-order
// section, the empty cascade; and it names its class again by its type id.
TEST(ResponseCurveRegisteredClassesTest, CreatedCurvesAreInTheirDefaultState)
{
    const struct
    {
        const char* classId;
        double expectedAt1kHz;
    } kCases[] = {
        {CBiquadGain::kClassId, 1.0},
        {CBiquadPhaseShift::kClassId, 0.0},
        {CMonoQuadGain::kClassId, 0.0},
        {CMonoQuadPhaseShift::kClassId, 0.0},
        {CFilterCascadeGainResponse::kClassId, 1.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.classId);
        const std::unique_ptr<IFunction> created = CreateById<IFunction>(c.classId);
        ASSERT_NE(created, nullptr);
        EXPECT_STREQ(created->GetTypeId(), c.classId);
        EXPECT_EQ(created->Evaluate(1000.0), c.expectedAt1kHz);
    }
}

TEST(ResponseCurveRegisteredClassesTest, OtherLetterCaseAndOtherInterfacesCreateNothing)
{
    const char* const kClassIds[] = {CBiquadGain::kClassId, CBiquadPhaseShift::kClassId,
                                     CMonoQuadGain::kClassId, CMonoQuadPhaseShift::kClassId,
                                     CFilterCascadeGainResponse::kClassId};
    const std::string miscasedInterfaceId = MiscasedId(IFunction::kInterfaceId);
    for (const char* const classId : kClassIds)
    {
        SCOPED_TRACE(classId);
        const std::string miscasedClassId = MiscasedId(classId);
        EXPECT_EQ(Mirren::Runtime::CreateObject(miscasedClassId.c_str(), IFunction::kInterfaceId),
                  nullptr);
        EXPECT_EQ(Mirren::Runtime::CreateObject(classId, miscasedInterfaceId.c_str()), nullptr);
        EXPECT_EQ(
            Mirren::Runtime::CreateObject(classId, Mirren::Math::IBinaryFunction::kInterfaceId),
            nullptr);
    }
}

} // namespace
