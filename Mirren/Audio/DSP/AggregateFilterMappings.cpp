// Publishing sub-filter inputs and outputs as the aggregate's own, the aggregate's own inputs
// and outputs, direct mapper settings and the sub-filters' on/off switches. All of them belong
// to building: the deriving class calls them in its constructor.
#include "Mirren/Audio/DSP/AggregateFilter.h"

#include "Mirren/Audio/DSP/FilterBypassManager.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/NamedObjectsFactoryAggregate.h"

#include <string>

namespace Mirren::Audio::DSP
{
namespace
{

using namespace DataModel::Objects;
using MappedFilterItem = CAggregateFilter::MappedFilterItem;
using CDirtyFlags = CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty>;

// The range is half-open, so an empty collection admits no index, and -1, the mark for "none"
// throughout these mappings, is refused like any other negative value.
[[nodiscard]] bool IsWithin(int32_t index, int count) noexcept
{
    return index >= 0 && index < count;
}

[[nodiscard]] bool Differs(double first, double second) noexcept
{
    // A NaN on either side counts as equal: it must not report a change at every call.
    return first < second || first > second;
}

// A copy of description named prefix + its name + suffix (null texts add nothing).
template<class I>
[[nodiscard]] auto CopyRenamed(const I& description, const char* prefix, const char* suffix)
{
    // The renaming works on a copy because description may belong to the sub-filter, which must
    // keep its own name. For example prefix "Low " and suffix null turn "Gain" into "Low Gain".
    auto copy = FilterInfosDetail::CopyInfo(description);
    std::string name = prefix != nullptr ? prefix : "";
    name += description.GetName();
    name += suffix != nullptr ? suffix : "";
    copy->SetName(name.c_str());
    return copy;
}

// A new entry of mapper: a copy of description in own when given, else the sub-filter's own
// description object. Returns the entry's index.
template<class I, class Own>
int32_t PublishDescription(TDescriptionMapper<I>& mapper, Own& own,
                           const Containers::IConstVector<I>& subFilterInfos, int32_t index,
                           const I* description)
{
    // Without a description nothing is copied: the entry refers to the sub-filter's own list by
    // index, so that list has to stay in place for as long as the mapper is used.
    if (description == nullptr)
        return mapper.Add(subFilterInfos, index);
    // The position in own and the returned index are separate numbers, because own also holds
    // copies made for other groups. With three parameters already in own and one entry in mapper,
    // the new copy sits at position 3 of own while the entry gets index 1.
    own.Add(*description);
    return mapper.Add(own, own.GetCount() - 1);
}

// Publishes the parameter output source names (described in subFilterInfos) as a new entry of
// one of the aggregate's output groups: its description, its source and a value slot.
int32_t PublishParamOutput(TDescriptionMapper<IConstParamInfo>& mapper,
                           std::vector<MappedFilterItem>& sources, CParamInfos& own,
                           CDynamicParamsValues& values, const IConstParamInfos& subFilterInfos,
                           const MappedFilterItem& source, const IConstParamInfo* description)
{
    // The check comes before anything is appended, so a refused output leaves the descriptions,
    // sources and values at matching lengths.
    if (!IsWithin(source.output, subFilterInfos.GetCount()))
        return -1;
    // The entry's index ties three lists together: the description, its source and its value slot
    // must share it. Pushing exactly one source for the entry and growing the values to index + 1
    // keeps them aligned, so none of these steps can be dropped or made conditional alone.
    const int32_t index =
        PublishDescription(mapper, own, subFilterInfos, source.output, description);
    sources.push_back(source);
    values.SetCount(index + 1, false);
    return index;
}

// Publishes output of a shared-object kind (strings, curves, surfaces, custom properties): its
// source, a reference to the sub-filter's current value and its dirty flag, taken over.
template<class I, class Own, class Values, class SubValues>
int32_t PublishObjectOutput(TDescriptionMapper<I>& mapper, std::vector<MappedFilterItem>& sources,
                            Own& own, Values& values, CDirtyFlags& flags,
                            const Containers::IConstVector<I>& subFilterInfos,
                            const SubValues& subFilterValues, IOutputDirtyFlags& subFilterFlags,
                            int32_t item, int32_t output, const I* description)
{
    // The value is read further down as well as the description, so the output has to exist in
    // both of the sub-filter's lists before anything is published.
    if (!IsWithin(output, subFilterInfos.GetCount()) ||
        !IsWithin(output, subFilterValues.GetCount()))
        return -1;
    const int32_t index = PublishDescription(mapper, own, subFilterInfos, output, description);
    sources.push_back({item, output});
    values.SetCount(index + 1);
    // Some kinds' value lists return a pointer and others a reference. The test is made at compile
    // time on the return type, so one template serves both and SetStored receives a pointer to the
    // sub-filter's object either way.
    if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(subFilterValues.GetAt(0))>>)
        values.SetStored(index, subFilterValues.GetAt(output));
    else
        values.SetStored(index, &subFilterValues.GetAt(output));
    // The new flag starts clean and is raised when the sub-filter's flag is up. That flag is then
    // lowered, so the pending change moves to the aggregate instead of being held in both places.
    // An output that has no flag in the sub-filter's list starts clean.
    flags.SetCount(index + 1, false);
    flags.GetAt(index).ClearDirty();
    if (IsWithin(output, subFilterFlags.GetCount()) && subFilterFlags.GetAt(output).IsDirty())
    {
        flags.GetAt(index).SetDirty();
        subFilterFlags.GetAt(output).ClearDirty();
    }
    return index;
}

} // namespace

// Returns the item added last whether or not a sub-filter is attached to it. Callers that go on to
// use the sub-filter take GetLastItemWithFilter instead.
CAggregateFilter::CFilterItem* CAggregateFilter::GetLastItem()
{
    return items.empty() ? nullptr : items.back().get();
}

CAggregateFilter::CFilterItem* CAggregateFilter::GetLastItemWithFilter(int32_t& index)
{
    // The index is written even when the result is null, so callers must test the pointer before
    // they use it. With three items it is 2, and with none it is -1.
    index = static_cast<int32_t>(items.size()) - 1;
    return GetItemWithFilter(index);
}

// Feeds one sub-filter input from a newly published aggregate parameter. The item must already
// have a sub-filter, since it is dereferenced without a test, and the public forms ensure this
// through the lookups that require one.
int32_t CAggregateFilter::MapParam(CFilterItem& item, int32_t input,
                                   const IConstParamInfo* description)
{
    const IConstParamInfos& infos = item.GetFilter()->GetInputParamsInfo();
    if (!IsWithin(input, infos.GetCount()))
        return -1;
    const int32_t index = PublishDescription(inputParams, ownParams, infos, input, description);
    // The index was checked against the sub-filter's descriptions, so this access relies on
    // paramMappers holding an entry for each of its inputs, as SetFilter leaves it.
    CFilterParamMapper& mapper = item.paramMappers[static_cast<size_t>(input)];
    // The mapper is overwritten, so mapping the same input twice makes it follow the newer
    // parameter, while the older one stays published among the aggregate's inputs. Factor 1 and
    // offset 0 pass the value through unchanged and discard a factor or offset set earlier, so
    // adjustments have to come after the mapping.
    mapper.source = index;
    mapper.factor = 1.0;
    mapper.offset = 0.0;
    return index;
}

int32_t CAggregateFilter::MapParamPrefixed(CFilterItem& item, int32_t input, const char* prefix,
                                           const char* suffix, const IMetadata* metadata)
{
    const IConstParamInfos& infos = item.GetFilter()->GetInputParamsInfo();
    // MapParam makes the same test, but the description is read here first to be copied, so a bad
    // index must be stopped before that.
    if (!IsWithin(input, infos.GetCount()))
        return -1;
    // With nothing to alter, the sub-filter's own description is published directly and no copy is
    // added to ownParams.
    if (prefix == nullptr && suffix == nullptr && metadata == nullptr)
        return MapParam(item, input, nullptr);
    auto copy = CopyRenamed(infos.GetAt(input), prefix, suffix);
    if (metadata != nullptr && copy->GetMetadata() != nullptr)
    {
        // The given metadata answers first; what the sub-filter's description knew stays
        // reachable behind it.
        CNamedObjectsFactoryAggregate combined;
        // Both sources are cloned because the combined object takes ownership of what it is given,
        // while the caller keeps its metadata and the copy keeps its own until SetMetadata
        // replaces it. The order of the two calls sets which one answers first.
        combined.AddFactory(std::unique_ptr<IMetadata>(metadata->Clone()));
        combined.AddFactory(std::unique_ptr<IMetadata>(copy->GetMetadata()->Clone()));
        copy->SetMetadata(&combined);
    }
    else if (metadata != nullptr)
        copy->SetMetadata(metadata);
    // The renamed copy is local and dies on return. That is fine because MapParam, given a
    // description, stores a further copy in ownParams and publishes that one.
    return MapParam(item, input, copy.get());
}

int32_t CAggregateFilter::MapString(CFilterItem& item, int32_t input,
                                    const IConstStringInfo* description)
{
    const IConstStringInfos& infos = item.GetFilter()->GetInputStringsInfo();
    if (!IsWithin(input, infos.GetCount()))
        return -1;
    // Publishing precedes the mapper's update because the mapper needs the index the new entry
    // received. A string mapper gets just a source here, with no factor or offset to reset.
    const int32_t index = PublishDescription(inputStrings, ownStrings, infos, input, description);
    item.stringMappers[static_cast<size_t>(input)].source = index;
    return index;
}

int32_t CAggregateFilter::MapCustomProperty(CFilterItem& item, int32_t input,
                                            const IConstCustomPropertyInfo* description)
{
    const IConstCustomPropertyInfos& infos = item.GetFilter()->GetInputCustomPropertiesInfo();
    if (!IsWithin(input, infos.GetCount()))
        return -1;
    const int32_t index =
        PublishDescription(inputCustomProperties, ownCustomProperties, infos, input, description);
    // For custom properties the map holds the plain index of the aggregate's property, so this
    // assignment replaces the -1 that means nothing feeds the input.
    item.customPropertyMap[static_cast<size_t>(input)] = index;
    return index;
}

int32_t CAggregateFilter::AddLastFilterMappings(const char* prefix, const char* suffix)
{
    (void)AddLastFilterParamsMappings(prefix, suffix, nullptr);
    (void)AddLastFilterStringsMappings(prefix, suffix);
    (void)AddLastFilterCustomPropertiesMappings(prefix, suffix);
    (void)AddLastFilterOutputParamsMappings(prefix, suffix);
    (void)AddLastFilterSecondOutputParamsMappings(prefix, suffix);
    (void)AddLastFilterOutputStringsMappings(prefix, suffix);
    (void)AddLastFilterOutputCurvesMappings(prefix, suffix);
    (void)AddLastFilterOutputSurfacesMappings(prefix, suffix);
    // The results of the other kinds are dropped, so the return value speaks for the output custom
    // properties alone. A sub-filter with two parameters and no output custom property gets both
    // parameters published, yet the call returns -1.
    return AddLastFilterOutputCustomPropertiesMappings(prefix, suffix);
}

int32_t CAggregateFilter::AddLastFilterParamsMappings(const char* prefix, const char* suffix,
                                                      const IMetadata* metadata)
{
    int32_t itemIndex = -1;
    CFilterItem* item = GetLastItemWithFilter(itemIndex);
    if (item == nullptr)
        return -1;
    // The result is the index of the last parameter published, and it stays -1 for a sub-filter
    // without input parameters. If the aggregate already has four inputs and the sub-filter has
    // three, they become 4, 5 and 6 and the call returns 6.
    int32_t result = -1;
    const int count = item->GetFilter()->GetInputParamsInfo().GetCount();
    for (int input = 0; input < count; ++input)
        result = MapParamPrefixed(*item, input, prefix, suffix, metadata);
    return result;
}

// The plural forms share one shape: every index of the kind, renamed when a prefix or a suffix
// is given, else published directly.
#define MIRREN_AGGREGATE_MAP_ALL(Name, Infos, Single)                                             \
    int32_t CAggregateFilter::Name(const char* prefix, const char* suffix)                       \
    {                                                                                            \
        int32_t itemIndex = -1;                                                                  \
        CFilterItem* item = GetLastItemWithFilter(itemIndex);                                    \
        if (item == nullptr)                                                                     \
            return -1;                                                                           \
        const auto& infos = item->GetFilter()->Infos();                                          \
        const bool renamed = prefix != nullptr || suffix != nullptr;                             \
        int32_t result = -1;                                                                     \
        for (int index = 0; index < infos.GetCount(); ++index)                                   \
        {                                                                                        \
            const auto copy = CopyRenamed(infos.GetAt(index), prefix, suffix);                   \
            result = Single(index, renamed ? copy.get() : nullptr);                              \
        }                                                                                        \
        return result;                                                                           \
    }
// Each expansion pairs a description getter with the single form that publishes one entry of that
// kind, walking the indices in ascending order so the aggregate keeps the sub-filter's order. The
// renamed copy lives for one pass of the loop, long enough because the single form stores its own.
// A new kind needs a line here and a call in AddLastFilterMappings.
MIRREN_AGGREGATE_MAP_ALL(AddLastFilterStringsMappings, GetInputStringsInfo,
                         AddLastFilterStringMapping)
MIRREN_AGGREGATE_MAP_ALL(AddLastFilterCustomPropertiesMappings, GetInputCustomPropertiesInfo,
                         AddLastFilterCustomPropertyMapping)
MIRREN_AGGREGATE_MAP_ALL(AddLastFilterOutputParamsMappings, GetOutputParamsInfo,
                         AddLastFilterOutputParamMapping)
MIRREN_AGGREGATE_MAP_ALL(AddLastFilterSecondOutputParamsMappings, GetSecondOutputParamsInfo,
                         AddLastFilterSecondOutputParamMapping)
MIRREN_AGGREGATE_MAP_ALL(AddLastFilterOutputStringsMappings, GetOutputStringsInfo,
                         AddLastFilterOutputStringMapping)
MIRREN_AGGREGATE_MAP_ALL(AddLastFilterOutputCurvesMappings, GetOutputCurvesInfo,
                         AddLastFilterOutputCurveMapping)
MIRREN_AGGREGATE_MAP_ALL(AddLastFilterOutputSurfacesMappings, GetOutputSurfacesInfo,
                         AddLastFilterOutputSurfaceMapping)
MIRREN_AGGREGATE_MAP_ALL(AddLastFilterOutputCustomPropertiesMappings,
                         GetOutputCustomPropertiesInfo, AddLastFilterOutputCustomPropertyMapping)
#undef MIRREN_AGGREGATE_MAP_ALL

int32_t CAggregateFilter::AddLastFilterParamMapping(int32_t input,
                                                    const IConstParamInfo* description)
{
    // The item is looked up again at each call, so the mapping goes to whichever item is last at
    // that moment. It therefore has to be made before the next item is added, or through
    // AddFilterParamMapping with an explicit item.
    int32_t itemIndex = -1;
    CFilterItem* item = GetLastItemWithFilter(itemIndex);
    return item == nullptr ? -1 : MapParam(*item, input, description);
}

int32_t CAggregateFilter::AddLastFilterParamMapping(int32_t input, const char* prefix,
                                                    const char* suffix, const IMetadata* metadata)
{
    int32_t itemIndex = -1;
    CFilterItem* item = GetLastItemWithFilter(itemIndex);
    return item == nullptr ? -1 : MapParamPrefixed(*item, input, prefix, suffix, metadata);
}

int32_t CAggregateFilter::AddFilterParamMapping(int32_t item, int32_t input,
                                                const IConstParamInfo* description)
{
    CFilterItem* target = GetItemWithFilter(item);
    return target == nullptr ? -1 : MapParam(*target, input, description);
}

int32_t CAggregateFilter::AddFilterParamMapping(int32_t item, int32_t input, const char* prefix,
                                                const char* suffix, const IMetadata* metadata)
{
    // Unlike the forms for the last item, this one reaches an item added earlier. The new
    // parameter still takes the next free index of the aggregate, so the order of the calls, not
    // of the items, decides the numbering.
    CFilterItem* target = GetItemWithFilter(item);
    return target == nullptr ? -1 : MapParamPrefixed(*target, input, prefix, suffix, metadata);
}

int32_t CAggregateFilter::AddLastFilterStringMapping(int32_t input,
                                                     const IConstStringInfo* description)
{
    int32_t itemIndex = -1;
    CFilterItem* item = GetLastItemWithFilter(itemIndex);
    return item == nullptr ? -1 : MapString(*item, input, description);
}

int32_t CAggregateFilter::AddLastFilterCustomPropertyMapping(
    int32_t input, const IConstCustomPropertyInfo* description)
{
    int32_t itemIndex = -1;
    CFilterItem* item = GetLastItemWithFilter(itemIndex);
    return item == nullptr ? -1 : MapCustomProperty(*item, input, description);
}

int32_t CAggregateFilter::AddFilterCustomPropertyMapping(
    int32_t item, int32_t input, const IConstCustomPropertyInfo* description)
{
    CFilterItem* target = GetItemWithFilter(item);
    return target == nullptr ? -1 : MapCustomProperty(*target, input, description);
}

int32_t CAggregateFilter::AddLastFilterOutputParamMapping(int32_t output,
                                                          const IConstParamInfo* description)
{
    int32_t itemIndex = -1;
    CFilterItem* item = GetLastItemWithFilter(itemIndex);
    if (item == nullptr)
        return -1;
    // The source records the item and its output by index, and the value slot is created here
    // without being filled from the sub-filter. This differs from the string, curve, surface and
    // custom property outputs, which refer to the sub-filter's current value at once.
    return PublishParamOutput(outputParams, outputParamSources, ownParams, outputParamValues,
                              item->GetFilter()->GetOutputParamsInfo(), {itemIndex, output},
                              description);
}

int32_t CAggregateFilter::AddLastFilterSecondOutputParamMapping(
    int32_t output, const IConstParamInfo* description)
{
    int32_t itemIndex = -1;
    CFilterItem* item = GetLastItemWithFilter(itemIndex);
    if (item == nullptr)
        return -1;
    // The second group has its own mapper, sources and values, so its indices start at 0
    // independently of the first group. The copied descriptions of both groups, and of the input
    // parameters, share ownParams.
    return PublishParamOutput(
        secondOutputParams, secondOutputParamSources, ownParams, secondOutputParamValues,
        item->GetFilter()->GetSecondOutputParamsInfo(), {itemIndex, output}, description);
}

int32_t CAggregateFilter::AddFilterOutputParamAsSecondMapping(int32_t item, int32_t output,
                                                              const IConstParamInfo* description)
{
    CFilterItem* target = GetItemWithFilter(item);
    if (target == nullptr)
        return -1;
    // The output is taken from the sub-filter's first group but published in the aggregate's
    // second. The true in the source record sets it apart from entries of
    // AddLastFilterSecondOutputParamMapping: output 2 here is the third entry of
    // GetOutputParamsInfo, not of GetSecondOutputParamsInfo.
    return PublishParamOutput(secondOutputParams, secondOutputParamSources, ownParams,
                              secondOutputParamValues, target->GetFilter()->GetOutputParamsInfo(),
                              {item, output, true}, description);
}

int32_t CAggregateFilter::AddLastFilterOutputStringMapping(int32_t output,
                                                           const IConstStringInfo* description)
{
    int32_t itemIndex = -1;
    CFilterItem* item = GetLastItemWithFilter(itemIndex);
    if (item == nullptr)
        return -1;
    // The reference is not const because publishing may lower the dirty flag of the sub-filter's
    // output when it takes the pending change over.
    IFilter& filter = *item->GetFilter();
    return PublishObjectOutput(outputStrings, outputStringSources, ownStrings, outputStringValues,
                               outputStringsDirty, filter.GetOutputStringsInfo(),
                               filter.GetOutputStringsValues(), filter.GetOutputStringsDirty(),
                               itemIndex, output, description);
}

int32_t CAggregateFilter::AddLastFilterOutputCurveMapping(int32_t output,
                                                          const IConstCurveInfo* description)
{
    int32_t itemIndex = -1;
    CFilterItem* item = GetLastItemWithFilter(itemIndex);
    if (item == nullptr)
        return -1;
    // Description, value and flag are fetched from the same sub-filter and read at the same output
    // index, so the three getters must belong to the same kind.
    IFilter& filter = *item->GetFilter();
    return PublishObjectOutput(outputCurves, outputCurveSources, ownCurves, outputCurveValues,
                               outputCurvesDirty, filter.GetOutputCurvesInfo(),
                               filter.GetOutputCurvesValues(), filter.GetOutputCurvesDirty(),
                               itemIndex, output, description);
}

int32_t CAggregateFilter::AddLastFilterOutputSurfaceMapping(int32_t output,
                                                            const IConstSurfaceInfo* description)
{
    int32_t itemIndex = -1;
    CFilterItem* item = GetLastItemWithFilter(itemIndex);
    if (item == nullptr)
        return -1;
    IFilter& filter = *item->GetFilter();
    return PublishObjectOutput(outputSurfaces, outputSurfaceSources, ownSurfaces,
                               outputSurfaceValues, outputSurfacesDirty,
                               filter.GetOutputSurfacesInfo(), filter.GetOutputSurfacesValues(),
                               filter.GetOutputSurfacesDirty(), itemIndex, output, description);
}

int32_t CAggregateFilter::AddLastFilterOutputCustomPropertyMapping(
    int32_t output, const IConstCustomPropertyInfo* description)
{
    int32_t itemIndex = -1;
    CFilterItem* item = GetLastItemWithFilter(itemIndex);
    if (item == nullptr)
        return -1;
    IFilter& filter = *item->GetFilter();
    return PublishObjectOutput(outputCustomProperties, outputCustomPropertySources,
                               ownCustomProperties, outputCustomPropertyValues,
                               outputCustomPropertiesDirty, filter.GetOutputCustomPropertiesInfo(),
                               filter.GetOutputCustomPropertiesValues(),
                               filter.GetOutputCustomPropertiesDirty(), itemIndex, output,
                               description);
}

// Publishes an aggregate parameter that feeds no sub-filter yet. The returned index can then serve
// as source in SetLastFilterParamMapping, for several inputs if wanted, or as the switch given to
// SetLastFilterBypassParam.
int32_t CAggregateFilter::AddParam(const IConstParamInfo* description)
{
    if (description == nullptr)
        return -1;
    ownParams.Add(*description);
    return inputParams.Add(ownParams, ownParams.GetCount() - 1);
}

int32_t CAggregateFilter::AddString(const IConstStringInfo* description)
{
    if (description == nullptr)
        return -1;
    // As with AddParam, nothing receives the string until its index is passed to
    // SetLastFilterStringMapping.
    ownStrings.Add(*description);
    return inputStrings.Add(ownStrings, ownStrings.GetCount() - 1);
}

int32_t CAggregateFilter::AddCustomProperty(const IConstCustomPropertyInfo* description)
{
    if (description == nullptr)
        return -1;
    ownCustomProperties.Add(*description);
    return inputCustomProperties.Add(ownCustomProperties, ownCustomProperties.GetCount() - 1);
}

int32_t CAggregateFilter::AddOutputParam(const IConstParamInfo* description)
{
    if (description == nullptr)
        return -1;
    ownParams.Add(*description);
    // An output of the aggregate's own still takes an entry in the sources, because these are
    // found by the output's index. After two sub-filter outputs this one gets index 2, and entry 2
    // of outputParamSources has to be its own.
    const int32_t index = outputParams.Add(ownParams, ownParams.GetCount() - 1);
    // No sub-filter writes it: DispatchOutputUpdate leaves an output without a source alone.
    outputParamSources.push_back({-1, -1});
    outputParamValues.SetCount(index + 1, false);
    return index;
}

int32_t CAggregateFilter::AddSecondOutputParam(const IConstParamInfo* description)
{
    if (description == nullptr)
        return -1;
    ownParams.Add(*description);
    const int32_t index = secondOutputParams.Add(ownParams, ownParams.GetCount() - 1);
    // No sub-filter writes it: DispatchOutputUpdate leaves an output without a source alone.
    secondOutputParamSources.push_back({-1, -1});
    secondOutputParamValues.SetCount(index + 1, false);
    return index;
}

int32_t CAggregateFilter::AddOutputCurve(const IConstCurveInfo* description)
{
    if (description == nullptr)
        return -1;
    // The copy's default, not description's: the caller's description may be a temporary.
    const CCurveInfo& copy = ownCurves.Add(*description);
    const int32_t index = outputCurves.Add(ownCurves, ownCurves.GetCount() - 1);
    // The placeholder source keeps the list in step with outputCurves, as for the aggregate's own
    // parameter outputs.
    outputCurveSources.push_back({-1, -1});
    outputCurveValues.SetCount(index + 1);
    outputCurveValues.SetStored(index, &copy.GetDefault());
    outputCurvesDirty.SetCount(index + 1, false);
    // The flag starts raised so that the default curve counts as a change still to be reported. A
    // curve taken from a sub-filter inherits that sub-filter's flag instead.
    outputCurvesDirty.GetAt(index).SetDirty();
    return index;
}

// Holds an input of the last sub-filter at a constant. The result is the index of the item, not of
// a parameter.
int32_t CAggregateFilter::SetLastFilterParamValue(int32_t input, double value)
{
    CFilterItem* item = GetLastItem();
    if (item == nullptr || !IsWithin(input, static_cast<int>(item->paramMappers.size())))
        return -1;
    CFilterParamMapper& mapper = item->paramMappers[static_cast<size_t>(input)];
    // The mapped value is source times factor plus offset, so a factor of 0 leaves the offset
    // alone whatever the source reads. Mapping the input afterwards with MapParam would restore
    // factor 1 and offset 0 and lose the constant.
    mapper.offset = value;
    mapper.factor = 0.0;
    return static_cast<int32_t>(items.size()) - 1;
}

// Connects an input to a parameter the aggregate already has, without publishing a new one. With
// factor 0.01 and offset 0.5, a source reading 50 gives the sub-filter 1.0.
int32_t CAggregateFilter::SetLastFilterParamMapping(int32_t input, int32_t source, double factor,
                                                    double offset)
{
    int32_t itemIndex = -1;
    CFilterItem* item = GetLastItemWithFilter(itemIndex);
    // The source must have been published before this call. A source of -1 is accepted and
    // detaches the input, so a return of -1 can mean either that or a refusal.
    if (item == nullptr || !IsWithin(input, static_cast<int>(item->paramMappers.size())) ||
        source < -1 || source >= inputParams.GetCount())
        return -1;
    CFilterParamMapper& mapper = item->paramMappers[static_cast<size_t>(input)];
    mapper.source = source;
    mapper.factor = factor;
    mapper.offset = offset;
    return source;
}

int32_t CAggregateFilter::SetFilterParamFactorAndOffset(int32_t item, int32_t input,
                                                        double factor, double offset)
{
    CFilterItem* target = GetItemWithFilter(item);
    if (target == nullptr ||
        !IsWithin(input, target->GetFilter()->GetInputParamsInfo().GetCount()) ||
        !IsWithin(input, static_cast<int>(target->paramMappers.size())))
        return -1;
    CFilterParamMapper& mapper = target->paramMappers[static_cast<size_t>(input)];
    // The comparison has to run before the new values are stored. Going from factor 1 and offset 0
    // to factor 1 and offset 0.5 raises the flag, whereas repeating the same call leaves it as it
    // was, so a change still waiting to be forwarded is not lost. The flag is lowered when the
    // inputs are next mapped.
    if (Differs(mapper.factor, factor) || Differs(mapper.offset, offset))
        mapper.changed = true;
    mapper.factor = factor;
    mapper.offset = offset;
    // The source is untouched by this call. For an input that nothing feeds it is -1, so that
    // return does not prove the factor and offset were refused.
    return mapper.source;
}

const CAggregateFilter::CFilterParamMapper*
CAggregateFilter::GetFilterParamMapper(int32_t item, int32_t input) const
{
    if (!IsWithin(item, static_cast<int>(items.size())))
        return nullptr;
    const CFilterItem& target = *items[static_cast<size_t>(item)];
    if (!IsWithin(input, static_cast<int>(target.paramMappers.size())))
        return nullptr;
    // The pointer leads into the item's vector and becomes invalid if that vector is rebuilt, so
    // it should be read at once rather than kept.
    return &target.paramMappers[static_cast<size_t>(input)];
}

int32_t CAggregateFilter::SetLastFilterStringMapping(int32_t input, int32_t source)
{
    int32_t itemIndex = -1;
    CFilterItem* item = GetLastItemWithFilter(itemIndex);
    if (item == nullptr || !IsWithin(input, static_cast<int>(item->stringMappers.size())) ||
        source < -1 || source >= inputStrings.GetCount())
        return -1;
    // As with parameters, -1 detaches the input and is also the returned value, and another source
    // must already be published.
    item->stringMappers[static_cast<size_t>(input)].source = source;
    return source;
}

int32_t CAggregateFilter::AddLastFilterBypassParam(const char* name, bool defaultOn,
                                                   const IMetadata* metadata)
{
    CFilterItem* item = GetLastItem();
    // An item has one switch at most. A second request is refused before anything is published,
    // whichever of the two bypass calls set the first.
    if (item == nullptr || item->bypassParam != -1)
        return -1;
    // A switch value of 1 means the sub-filter runs, so defaultOn true starts it active and false
    // starts it bypassed. This call leaves bypassPredicate as it is, and without one the 0.5
    // threshold applies.
    const CParamInfo description(kParamTypeBoolean, 0.0, 1.0, defaultOn ? 1.0 : 0.0, name,
                                 nullptr, nullptr, new CEnumToText("Off;On", 0, false), nullptr,
                                 metadata);
    ownParams.Add(description);
    const int32_t index = inputParams.Add(ownParams, ownParams.GetCount() - 1);
    item->bypassParam = index;
    if (item->bypassManager == nullptr)
        item->bypassManager = std::make_unique<CFilterBypassManager>();
    // The refresh comes last so that it sees the item with both its switch and its manager in
    // place.
    RefreshItemRuns();
    return index;
}

void CAggregateFilter::SetLastFilterBypassParam(int32_t param, BypassPredicate predicate)
{
    CFilterItem* item = GetLastItem();
    if (item == nullptr || item->bypassParam != -1)
        return;
    // The index is stored as given, so the caller must pass a parameter of the aggregate that
    // exists by the time the inputs are mapped. Since nothing is published here, several
    // sub-filters can follow one parameter, each with its own predicate.
    item->bypassParam = param;
    item->bypassPredicate = predicate;
    if (item->bypassManager == nullptr)
        item->bypassManager = std::make_unique<CFilterBypassManager>();
    RefreshItemRuns();
}

bool CAggregateFilter::SetLastFilterIdleWhileBypassed()
{
    CFilterItem* item = GetLastItem();
    // The manager exists once a switch has been set on the item, so this call has to follow one of
    // the two bypass calls. Before that it changes nothing and returns false.
    if (item == nullptr || item->bypassManager == nullptr)
        return false;
    item->idleWhileBypassed = true;
    return true;
}

void CAggregateFilter::SetLastFilterInitConfig(const IAudioInitConfig* config)
{
    if (CFilterItem* item = GetLastItem())
        item->initConfig = config;
}

void CAggregateFilter::ReserveMappings(int32_t count)
{
    // The count is a total, not an addition: with ten descriptions held, a request for eight does
    // nothing. It should cover copied descriptions of inputs, of both output groups and of
    // switches, as these share ownParams, while parameters published directly from a sub-filter
    // take no room there.
    if (ownParams.GetCount() < count)
        ownParams.Reserve(count);
}

} // namespace Mirren::Audio::DSP
