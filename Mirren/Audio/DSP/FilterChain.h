// Sub-filters run one after the other: the first reads the chain's inputs, each later one works
// in place on what the earlier ones left in the chain's outputs, and channels a sub-filter does
// not write pass through. Latency and tails add up along the chain.
#pragma once

#include "Mirren/Audio/DSP/AggregateFilter.h"
#include "Mirren/Audio/DSP/AudioStreamsView.h"
#include "Mirren/Audio/DSP/GainStageRun.h"
#include "Mirren/Audio/DSP/KeptLatency.h"

#include <cstdint>
#include <typeinfo>
#include <vector>

namespace Mirren::Audio::DSP
{

class IPassThroughStage;

// Built by the deriving class's constructor like any aggregate. Initialize sizes the views and
// work buffers, after which blocks up to the maximum block size allocate nothing. Driven by one
// thread at a time; the views and work buffers are this chain's own. Adjacent sub-filters from
// the second on that are gain stages (IGainStage) form runs: in a block without input changes
// or MIDI events in which every bypass of a run rests, the run is computed in one pass per
// channel instead of through each sub-filter, to the same bits; any other block goes through
// the sub-filters. A run keeps its stages' actions from block to block until anything else
// reaches the stages (input values, a block of their own, a silent block, a reset). A sub-filter
// from the second on that says it passes its audio through untouched (IPassThroughStage) is left
// uncalled in a block that brings it no input changes or MIDI events while its bypass rests;
// without a bypass, its answer is kept until the chain next reaches it.
class CFilterChain : public CAggregateFilter
{
public:
    explicit CFilterChain(int32_t expectedFilterCount);
    // Not RT. Clones the sub-filters (see CAggregateFilter); the copy must be initialised.
    CFilterChain(const CFilterChain& other);
    CFilterChain& operator=(const CFilterChain&) = delete;
    ~CFilterChain() override;

    [[nodiscard]] IFilter* Clone() const override { return new CFilterChain(*this); }
    void Initialize(double newSampleRate, const CFilterInitConfig& config) override;
    // RT: the longest tail along the chain (tails of sub-filters with outputs add up); -1 when
    // any sub-filter's tail is endless.
    [[nodiscard]] int32_t GetTailLength() const noexcept override;
    // RT: the sum of the sub-filters' latencies. Once initialised, the steady sub-filters'
    // part is kept until the latency revision moves; the live ones are asked at every read.
    [[nodiscard]] int32_t GetLatency() const noexcept override;
    // RT: the context must offer at least the channels of the chain's current configuration.
    void Process(const CProcessContext& context) noexcept override;
    // RT: sub-filters answer silence cheaply until one of them produces output; the rest then
    // process that output. True when some sub-filter produced output.
    bool ProcessSilence(const CProcessContext& context) noexcept override;
    // RT: the sub-filters' inputs changed: live latencies are asked again, and gain-stage runs
    // ask their stages again.
    void OnInputsUpdated(const IConstFilterProperties& inputs) noexcept override;
    // RT: the sub-filters' states and fades start again (see CAggregateFilter).
    void Reset() noexcept override;

    // RT: how many output channels (from channel 0) sub-filter index writes.
    [[nodiscard]] virtual int32_t GetSubFilterOutputCount(int32_t index) noexcept;

private:
    void GetChainChannels(int32_t& inputs, int32_t& outputs) const noexcept;
    // Not RT: from the sub-filters' layouts, which channels each block carries and prepares.
    void PlanChannels(int32_t inputs, int32_t outputs);
    void PrepareWorkBuffers(int32_t count, int32_t samplesCount) noexcept;
    // What a view was last pointed at: the streams, where their revision lies when they are a
    // view (FindViewRevision) and its value then, and the count and reach pointed with. Once
    // noted, the revision is null exactly when the type is not one of the views' types.
    struct CViewSource
    {
        const IConstAudioStreams* streams = nullptr;
        const std::type_info* type = nullptr;
        const uint64_t* revision = nullptr;
        uint64_t pointedRevision = 0;
        int32_t count = 0;
        int32_t reach = 0;

        // RT: whether pointing the view at streams would give what it holds: the same view,
        // unchanged, with the same count and reach. The type is compared first, so that the
        // revision is read only where such a view lies.
        [[nodiscard]] bool Holds(const IConstAudioStreams& newStreams, int32_t newCount,
                                 int32_t newReach) const noexcept
        {
            return &newStreams == streams && revision != nullptr && &typeid(newStreams) == type &&
                   *revision == pointedRevision && newCount == count && newReach == reach;
        }
        // RT: the view is being pointed at newStreams.
        void Note(const IConstAudioStreams& newStreams, int32_t newCount,
                  int32_t newReach) noexcept;
    };
    // The first reach entries of view at streams, those from count on at the work buffers;
    // the view's count becomes channelCount. Streams that source holds leave the entries as
    // they are.
    void PointInputViewAt(CConstAudioStreamsView& view, CViewSource& source,
                          const IConstAudioStreams& streams, int32_t count, int32_t reach) noexcept;
    void PointOutputViewAt(IAudioStreams& streams, int32_t count, int32_t reach) noexcept;
    // As PointInputViewAt for the later sub-filters' view, at the streams and count the output
    // view was just pointed at: the entries the output view holds are taken from it.
    void PointInputViewAtOutputs(const IConstAudioStreams& streams, int32_t count,
                                 int32_t reach) noexcept;
    // Not RT: every view is pointed again at the next block.
    void ForgetViewSources() noexcept;
    // A planned reach, or every channel while sub-filters added since Initialize have no plan.
    [[nodiscard]] int32_t GetViewReach(int32_t planned) const noexcept;
    // Input changes of item index into the branch scratch; the scratch or null.
    [[nodiscard]] const IConstFilterPropertiesVariations* MapItemChanges(
        int32_t index, const CProcessContext& context) noexcept;
    // What the walk reads of each sub-filter, in sub-filter order, four to a cache line: what
    // it calls (the sub-filter's bypass manager, or the sub-filter without one), the channels
    // it reads and writes within the views, its gain-stage run and its kept pass-through
    // answer. Built with the plans and kept in step with the items (OnItemRunsRefreshed); a
    // sub-filter added since Initialize gets a step of its own making at each block.
    struct alignas(16) CItemStep
    {
        // RT: the sub-filter when no bypass manager drives it; null otherwise.
        [[nodiscard]] IFilter* GetBareFilter() const noexcept
        {
            return hasBypassManager ? nullptr : target.filter;
        }
        // RT: the sub-filter's bypass manager; null without one.
        [[nodiscard]] CFilterBypassManager* GetBypassManager() const noexcept
        {
            return hasBypassManager ? target.bypassManager : nullptr;
        }
        // RT: whether the step has a sub-filter at all.
        [[nodiscard]] bool HasFilter() const noexcept
        {
            return hasBypassManager || target.filter != nullptr;
        }
        // What a step of the item run calls; nothing without a sub-filter.
        void SetTarget(IFilter* filter, CFilterBypassManager* bypassManager) noexcept;
        // The sub-filter's layout, held to the chain's width (and to 16 bits, far beyond any
        // layout).
        void SetLayout(int32_t inputs, int32_t outputs, int32_t channelCount) noexcept;

        // One of the two, as hasBypassManager says: a single pointer keeps the step at 16 bytes.
        union
        {
            IFilter* filter;
            CFilterBypassManager* bypassManager;
        } target{nullptr};
        int16_t inputCount = 0;
        int16_t outputCount = 0;
        // The sub-filters from this one to the end of its gain-stage run; 0 outside runs.
        int8_t gainRunLength = 0;
        // The run in gainRuns; -1 outside runs.
        int8_t gainRun = -1;
        bool hasBypassManager : 1 = false;
        // The first sub-filter of its run.
        bool isRunStart : 1 = false;
        // The plan holds a pass-through stage for it.
        bool mayPassThrough : 1 = false;
        // The sub-filter, without a bypass, said it passes through, and the chain has not
        // reached it since (a block of its own, input values, a silent block, a reset): later
        // blocks leave it unread.
        bool isPassingKept : 1 = false;
    };
    static_assert(sizeof(CItemStep) == 16, "four steps to a cache line");
    // One sub-filter of an audible block, followed by the pass-through of what it left unwritten.
    // subContext is the block's context over the views (or the outputs, for a chain without
    // channels), its input changes left to each sub-filter.
    void ProcessItem(int32_t index, CItemStep& step, const CProcessContext& context,
                     CProcessContext& subContext) noexcept;
    // After sub-filter index, which read itemInputs: the channels it does not write carry on
    // what reached it, as far as anything reads them.
    void CarryUnwritten(int32_t index, const CConstAudioStreamsView& itemInputs,
                        int32_t samplesCount) noexcept;
    // The sub-filter at index, or the rest of the gain-stage run it belongs to when the block
    // allows it; how many sub-filters went. isQuiet: the block brings no input changes and no
    // MIDI events.
    int32_t ProcessItemOrRun(int32_t index, const CProcessContext& context,
                             CProcessContext& subContext, bool isQuiet) noexcept;
    // The context every sub-filter of a block receives but for its own input changes: the
    // block's over inputs and the output view, or in place on the outputs for a chain without
    // channels.
    [[nodiscard]] CProcessContext MakeSubContext(const CProcessContext& context,
                                                 const CConstAudioStreamsView& inputs) noexcept;
    // Not RT: from the sub-filters, which ones form gain-stage runs.
    void PlanGainRuns();
    // The gain stages from index to the end of their run, computed at once, in place on the
    // outputs, from the actions they give now (a whole run kept is the walk's to apply);
    // false, with nothing changed, when a stage or bypass does not hold still.
    [[nodiscard]] bool ProcessGainRun(int32_t index, int32_t samplesCount) noexcept;
    // The steady actions of the stages from index to the end of their run into run; false when
    // one of them or its bypass does not hold still.
    [[nodiscard]] bool GatherGainRun(int32_t index, CGainStageRun& run) noexcept;
    // What each stage from index to the end of its run and its bypass note of a block that the
    // run computed.
    void NoteGainRunBlock(int32_t index, int32_t samplesCount) noexcept;
    // Every run asks its stages again at its next block, and every pass-through its
    // sub-filter.
    void DropKeptAnswers() noexcept;
    // Not RT: from the sub-filters, which ones may say that they pass their audio through.
    void PlanPassThroughs();
    // Sub-filter index passes this block through untouched, in place, and its bypass manager
    // has noted the block: nothing else is to be done for it. mappedChanges are its own. Only
    // for a planned sub-filter whose plan holds a pass-through stage.
    [[nodiscard]] bool
    PassesThrough(int32_t index, const CProcessContext& context,
                  const IConstFilterPropertiesVariations* mappedChanges) noexcept;
    // The sub-filter at index, which has a bypass manager: read through the manager, whose
    // object the block reads already.
    [[nodiscard]] const IFilter&
    GetManagedFilter(int32_t index, const CFilterBypassManager& manager) const noexcept;
    // A sub-filter index's plan, or a neutral one for a sub-filter added since Initialize.
    [[nodiscard]] int32_t GetCarryCount(int32_t index) const noexcept;
    // Not RT: the steps' copies of the items' runs, after the aggregate changed them.
    void OnItemRunsRefreshed() override;
    // Not RT: step index's copy of the item's run.
    void CopyItemRun(int32_t index) noexcept;

    // What every block reads of the chain lies together, from the start of a cache line: the
    // counts and plans of the walk, the step and run arrays, the views and what they were last
    // pointed at. The chain's own layout and the first sub-filter's carry and outputs are kept
    // here, so that the walk reads neither the aggregate's fields beyond its first cache line
    // nor the item runs and plans.
    alignas(64) int32_t channelCount = 0;
    // How many sub-filters the plans cover, read by every step of the walk.
    int32_t plannedItems = 0;
    // The chain's own selected layout as the last Initialize read it.
    int32_t chainInputs = 0;
    int32_t chainOutputs = 0;
    // The work buffers a block uses, with the chain's inputs and working in place on its
    // outputs: those beyond hold channels nothing reads, and are neither cleared nor sized.
    int32_t workBuffersWithInputs = 0;
    int32_t workBuffersInPlace = 0;
    // How many entries of each view a block reads: of the output view, of the input view for
    // the first sub-filter, and of the input view for the later ones. Entries beyond are left
    // unpointed, so that a block does not touch the work buffers that nothing reads.
    int32_t outputViewReach = 0;
    int32_t firstInputViewReach = 0;
    int32_t laterInputViewReach = 0;
    // The first sub-filter's carry count (as its plan) and output channels (as its item run),
    // while the plans cover it.
    int32_t firstCarryCount = 0;
    int32_t firstOutputChannels = 0;
    std::vector<CItemStep> itemSteps;
    std::vector<CGainStageRun> gainRuns;
    // The first sub-filter reads the chain's inputs through firstInputView; the later ones read
    // the outputs through inputView. Each view keeps its entries from block to block while its
    // source stays the same view, unchanged.
    CAudioStreamsView outputView;
    CConstAudioStreamsView firstInputView;
    CConstAudioStreamsView inputView;
    CViewSource outputSource;
    CViewSource firstInputSource;
    CViewSource inputSource;
    // What the walk reads of a sub-filter's plan only now and then, in sub-filter order.
    struct CItemPlan
    {
        // The channels that anything after it reads or writes (the chain's outputs at least).
        // What a sub-filter leaves unwritten is carried that far and no further, since nothing
        // beyond it is ever heard.
        int32_t carryCount = 0;
        IGainStage* gainStage = nullptr;
        // Set from the second sub-filter on, which work in place.
        IPassThroughStage* passThrough = nullptr;
    };
    std::vector<CItemPlan> itemPlans;
    CDynamicAudioStreams workBuffers;
    // The latency is read several times in every block and changes seldom.
    mutable CKeptLatency keptLatency{CKeptLatency::ECombination::kSum};
};

} // namespace Mirren::Audio::DSP
