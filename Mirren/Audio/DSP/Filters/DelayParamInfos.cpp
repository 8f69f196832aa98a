// The delay effects' shared parameter descriptions.
#include "Mirren/Audio/DSP/Filters/DelayParamInfos.h"

#include "Mirren/Audio/DSP/Algorithm/DelayTimeSync.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/FunctionPositionMapper.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

#include <algorithm>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeBoolean;
using DataModel::Objects::kParamTypeInteger;
using DataModel::Objects::kParamTypeReal;

namespace DelayParamInfosLocal
{

// Builds the descriptions that delay effects put in their parameter lists: range, default, texts
// and, for the delay time, the control's travel. Each function returns a new description by value,
// so an effect adds its own parameters first and lets AddSyncedDelayEndInfos append the common
// ending. Values are later read by position, which makes the order of the calls part of the
// contract.
constexpr double kDefaultDelayMs = 500.0;
constexpr double kGainRangeDb = 20.0;
constexpr int32_t kDelayDigits = 3;
// "1/4": one beat.
constexpr double kDefaultSyncNote = 13.0;

} // namespace DelayParamInfosLocal
} // namespace

CParamInfo MakeDelayTimeInfo(double maxDelayMs)
{
    using Math::FunctionsLibrary::NormExp1;
    using Math::FunctionsLibrary::NormLog1;
    auto* text = new CParamValueToText("%.2f", false, "{value}");
    text->SetSignificantDigits(DelayParamInfosLocal::kDelayDigits);
    text->SetDropTrailingZeros(true);
    // The default is capped by the range: a maximum of 300 ms gives a default of 300, not 500.
    // With a maximum of 8000 ms, the middle of the travel is (11^0.5 − 1) / 10 ≈ 0.232 of it,
    // about 1853 ms.
    return CParamInfo(
        kParamTypeReal, 0.0, maxDelayMs,
        std::min(DelayParamInfosLocal::kDefaultDelayMs, maxDelayMs), "Delay", "ms", "", text,
        new DataModel::Objects::CFunctionPositionMapper(
            kParamTypeReal, 0.0, maxDelayMs, Math::TFunction<&NormExp1>::GetInstance()->Clone(),
            Math::TFunction<&NormLog1>::GetInstance()->Clone()));
}

CParamInfo MakeDelaySyncInfo()
{
    return CParamInfo(kParamTypeInteger, 0.0, 1.0, 0.0, "Sync", "", "",
                      new CEnumToText("Off;On", 0, false));
}

CParamInfo MakeDelaySyncNoteInfo()
{
    // The default is an index into the note names, so inserting a name before it would silently
    // change the default note.
    return CParamInfo(kParamTypeInteger, 0.0, Algorithm::kDelaySyncLastSelectable,
                      DelayParamInfosLocal::kDefaultSyncNote, "Sync Delay", "", "",
                      new CEnumToText(Algorithm::kDelaySyncNoteNames, 0, false));
}

CParamInfo MakeLockedGainInfo()
{
    // The description clones the metadata: every parameter has its own lock entry.
    DataModel::Objects::CMTSharedMetadata metadata;
    metadata.SetLocked();
    // The format prints the sign for boosts too: 3 dB reads "+3.0".
    return CParamInfo(kParamTypeReal, -DelayParamInfosLocal::kGainRangeDb,
                      DelayParamInfosLocal::kGainRangeDb, 0.0, "Gain", "dB", "",
                      new CParamValueToText("%+.1f", false, "{value}"), nullptr, &metadata);
}

CParamInfo MakeSpilloverInfo()
{
    // A local is enough, since the description keeps a clone rather than this address.
    DataModel::Objects::CMTSharedMetadata metadata;
    metadata.SetLocked();
    return CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0, "Spillover", "", "",
                      new CEnumToText("Off;On", 0, false), nullptr, &metadata);
}

// The number added must equal kSyncedDelayEndParamsCount. The echo counts 3 + 4 = 7 values and
// rejects a vector of any other size.
void AddSyncedDelayEndInfos(CParamInfos& infos)
{
    infos.Add(DataModel::Objects::CParamInfo(
        DataModel::Objects::kParamTypeReal, 0.0, 100.0, 50.0, "Mix", "%", "",
        new DataModel::Objects::CParamValueToText("%.0f", false, "{value}")));
    infos.Add(MakeDelaySyncInfo());
    infos.Add(MakeLockedGainInfo());
    infos.Add(MakeSpilloverInfo());
}

} // namespace Mirren::Audio::DSP::Filters
