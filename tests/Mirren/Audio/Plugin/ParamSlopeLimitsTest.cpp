// Slope limits read from parameter metadata and applied to the ramps of consecutive blocks: a
// limited parameter travels towards its requested value over as many blocks as its limit needs.
#include "Mirren/Audio/Plugin/ParamSlopeLimits.h"

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ParamInfo.h"

#include <gtest/gtest.h>

#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

using DataModel::Objects::CMTSharedMetadata;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::kParamTypeBoolean;
using DataModel::Objects::kParamTypeReal;

constexpr double kParamSlopeLimitsRate = 48000.0;

// maxSlope and minSlope of 0 leave the entry out.
CParamInfo MakeParam(double maxSlope, double minSlope, int type = kParamTypeReal)
{
    CParamInfo info(type, -10.0, 10.0, 0.0, "P");
    if (maxSlope == 0.0 && minSlope == 0.0)
        return info;
    CMTSharedMetadata metadata;
    if (maxSlope != 0.0)
        metadata.SetMaxSlope(maxSlope);
    if (minSlope != 0.0)
    {
        const CParamInfo entry(kParamTypeReal, -1000.0, 1000.0, minSlope, "Min Parameter Slope");
        metadata.AddParam("min_slope", &entry);
    }
    info.SetMetadata(&metadata);
    return info;
}

// One parameter's value handed on block by block, as the internals do it.
class SlopeFixture
{
public:
    explicit SlopeFixture(const CParamInfo& param) : limits(1)
    {
        params.Add(param);
        variations.Initialize(Inputs(), 2);
        variations.Commit(true);
        limits.Build(params, kParamSlopeLimitsRate);
    }

    DSP::CFilterInputsInfo Inputs() const
    {
        return {params, strings, curves, surfaces, customProperties};
    }

    // Requests target and runs one block of n samples; the value at the block's end.
    double Block(double target, int n)
    {
        DSP::CFilterProperties& next = variations.GetNextSet();
        if (next.GetParamsValues().GetAt(0) != target)
        {
            next.GetParamsValues().SetAt(0, target);
            next.GetDirty(DSP::kInputKindParams).GetAt(0).SetDirty();
        }
        requested = target;
        variations.ComputeVariations(n, &limits.GetMaximumRise(), &limits.GetMaximumFall());
        const double end = variations.GetNext().GetParamsValues().GetAt(0);
        variations.Commit(true);
        // The value short of the request is requested again by the next block.
        variations.GetNextSet().GetParamsValues().SetAt(0, requested);
        if (end != requested)
            variations.GetNextSet().GetDirty(DSP::kInputKindParams).GetAt(0).SetDirty();
        return end;
    }

    DSP::CParamInfos params;
    DSP::CStringInfos strings;
    DSP::CCurveInfos curves;
    DSP::CSurfaceInfos surfaces;
    DSP::CCustomPropertyInfos customProperties;
    DSP::CFilterPropertiesVariations variations;
    CParamSlopeLimits limits;
    double requested = 0.0;
};

TEST(ParamSlopeLimitsTest, TablesFromMetadata)
{
    struct SCase
    {
        double maxSlope;
        double minSlope;
        int type;
        double rise;
        double fall;
    };
    for (const SCase test : {SCase{0.0, 0.0, kParamTypeReal, 0.0, 0.0},
                             SCase{10.0, 0.0, kParamTypeReal, 10.0 / kParamSlopeLimitsRate,
                                   10.0 / kParamSlopeLimitsRate},
                             SCase{10.0, -2.0, kParamTypeReal, 10.0 / kParamSlopeLimitsRate,
                                   2.0 / kParamSlopeLimitsRate},
                             SCase{0.0, -2.0, kParamTypeReal, 0.0, 2.0 / kParamSlopeLimitsRate},
                             // A positive figure limits falls by its magnitude.
                             SCase{0.0, 2.0, kParamTypeReal, 0.0, 2.0 / kParamSlopeLimitsRate},
                             // The type plays no part.
                             SCase{4.0, 0.0, kParamTypeBoolean, 4.0 / kParamSlopeLimitsRate,
                                   4.0 / kParamSlopeLimitsRate}})
    {
        DSP::CParamInfos params;
        params.Add(MakeParam(test.maxSlope, test.minSlope, test.type));
        CParamSlopeLimits limits(1);
        limits.Build(params, kParamSlopeLimitsRate);
        EXPECT_DOUBLE_EQ(limits.GetMaximumRise().GetAt(0), test.rise) << test.maxSlope;
        EXPECT_DOUBLE_EQ(limits.GetMaximumFall().GetAt(0), test.fall) << test.minSlope;
    }
}

TEST(ParamSlopeLimitsTest, NoSampleRateKeepsTheTablesAndANewRateRescalesThem)
{
    DSP::CParamInfos params;
    params.Add(MakeParam(10.0, 0.0));
    CParamSlopeLimits limits(1);
    limits.Build(params, 0.0);
    EXPECT_EQ(limits.GetMaximumRise().GetAt(0), 0.0);
    limits.Build(params, kParamSlopeLimitsRate);
    limits.Build(params, -1.0);
    EXPECT_DOUBLE_EQ(limits.GetMaximumRise().GetAt(0), 10.0 / kParamSlopeLimitsRate);
    limits.Build(params, 2 * kParamSlopeLimitsRate);
    EXPECT_DOUBLE_EQ(limits.GetMaximumRise().GetAt(0), 5.0 / kParamSlopeLimitsRate);
}

TEST(ParamSlopeLimitsTest, MaxSlopeTenRisesAndFallsOverTenBlocks)
{
    SlopeFixture fixture(MakeParam(10.0, 0.0));
    for (int block = 1; block <= 10; ++block)
        EXPECT_NEAR(fixture.Block(1.0, 480), 0.1 * block, 1e-9) << block;
    EXPECT_NEAR(fixture.Block(1.0, 480), 1.0, 1e-9);
    for (int block = 1; block <= 10; ++block)
        EXPECT_NEAR(fixture.Block(0.0, 480), 1.0 - 0.1 * block, 1e-9) << block;
}

TEST(ParamSlopeLimitsTest, MinSlopeBoundsFallsSeparately)
{
    SlopeFixture fixture(MakeParam(10.0, -2.0));
    EXPECT_NEAR(fixture.Block(1.0, 4800), 1.0, 1e-9);
    // 2 per second: 0.2 per 0.1 s block.
    EXPECT_NEAR(fixture.Block(0.0, 4800), 0.8, 1e-9);
    EXPECT_NEAR(fixture.Block(0.0, 4800), 0.6, 1e-9);
}

TEST(ParamSlopeLimitsTest, SmallChangesAndUnlimitedParametersArriveInOneBlock)
{
    SlopeFixture limited(MakeParam(10.0, 0.0));
    EXPECT_DOUBLE_EQ(limited.Block(0.05, 480), 0.05);
    SlopeFixture free(MakeParam(0.0, 0.0));
    EXPECT_DOUBLE_EQ(free.Block(7.0, 64), 7.0);
    EXPECT_DOUBLE_EQ(free.variations.GetVariations(DSP::kInputKindParams).GetCount(), 0);
}

// The variations give no increment and keep the request; the internals hold the value back for
// the next block with samples (their processing test, EmptyBlocksMoveNoParameter).
TEST(ParamSlopeLimitsTest, EmptyBlockMovesNothing)
{
    SlopeFixture fixture(MakeParam(10.0, 0.0));
    fixture.variations.GetNextSet().GetParamsValues().SetAt(0, 1.0);
    fixture.variations.GetNextSet().GetDirty(DSP::kInputKindParams).GetAt(0).SetDirty();
    EXPECT_FALSE(fixture.variations.ComputeVariations(0, &fixture.limits.GetMaximumRise(),
                                                      &fixture.limits.GetMaximumFall()));
    EXPECT_EQ(fixture.variations.GetVariations(DSP::kInputKindParams).GetAt(0).GetAt(0), 0.0);
    EXPECT_EQ(fixture.variations.GetNext().GetParamsValues().GetAt(0), 1.0);
}

} // namespace
} // namespace Mirren::Audio::Plugin
