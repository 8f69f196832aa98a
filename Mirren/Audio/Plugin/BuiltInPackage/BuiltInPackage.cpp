// The package's table of entries: display name, class id, effect and creation argument of each
// built-in plug-in, and the once-only registration and exit-time removal of their factories.
#include "Mirren/Runtime/PluginFactoryRegistration.h"

#include "Mirren/Audio/DSP/Filters/BandFilter.h"
#include "Mirren/Audio/DSP/Filters/CombFilter.h"
#include "Mirren/Audio/DSP/Filters/CombFilterIIR.h"
#include "Mirren/Audio/DSP/Filters/Convolver.h"
#include "Mirren/Audio/DSP/Filters/Echo.h"
#include "Mirren/Audio/DSP/Filters/Gain.h"
#include "Mirren/Audio/DSP/Filters/Level.h"
#include "Mirren/Audio/DSP/Filters/MIDIThruFilter.h"
#include "Mirren/Audio/DSP/Filters/MSDecoder.h"
#include "Mirren/Audio/DSP/Filters/MSEncoder.h"
#include "Mirren/Audio/DSP/Filters/MultiTapDelay.h"
#include "Mirren/Audio/DSP/Filters/MuteFilter.h"
#include "Mirren/Audio/DSP/Filters/PhaseFlipFilter.h"
#include "Mirren/Audio/DSP/Filters/PitchBender.h"
#include "Mirren/Audio/DSP/Filters/ResonantHighPassFilter.h"
#include "Mirren/Audio/DSP/Filters/ResonantLowPassFilter.h"
#include "Mirren/Audio/DSP/Filters/Rotator.h"
#include "Mirren/Audio/DSP/Filters/SimpleAutoFilter.h"
#include "Mirren/Audio/DSP/Filters/SimpleBitCrusher.h"
#include "Mirren/Audio/DSP/Filters/SimpleChorus.h"
#include "Mirren/Audio/DSP/Filters/SimpleDucker.h"
#include "Mirren/Audio/DSP/Filters/SimpleEQ.h"
#include "Mirren/Audio/DSP/Filters/SimpleFDNReverb.h"
#include "Mirren/Audio/DSP/Filters/SimpleFlanger.h"
#include "Mirren/Audio/DSP/Filters/SimpleFrequencyShifter.h"
#include "Mirren/Audio/DSP/Filters/SimpleGate.h"
#include "Mirren/Audio/DSP/Filters/SimpleHarmonizer.h"
#include "Mirren/Audio/DSP/Filters/SimpleHarmonizerMultiMono.h"
#include "Mirren/Audio/DSP/Filters/SimpleMultiModeFilter.h"
#include "Mirren/Audio/DSP/Filters/SimplePan.h"
#include "Mirren/Audio/DSP/Filters/SimplePhaser.h"
#include "Mirren/Audio/DSP/Filters/SimplePitchShifter.h"
#include "Mirren/Audio/DSP/Filters/SimpleStereoStrip.h"
#include "Mirren/Audio/DSP/Filters/SimpleTremolo.h"
#include "Mirren/Audio/DSP/Filters/TovinWah.h"
#include "Mirren/Audio/IO/AudioPlayer.h"
#include "Mirren/Audio/Plugin/BuiltInPackage/CompressorWithMakeUp.h"
#include "Mirren/Audio/Plugin/BuiltInPackage/MicroEQ.h"
#include "Mirren/Audio/Plugin/BuiltInPackage/PhaseShifter.h"
#include "Mirren/Audio/Plugin/BuiltInPackage/WaveShaperWithFilter.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Audio/Plugin/SharedAudioPluginFactory.h"
#include "Mirren/Runtime/ModuleExit.h"
#include "Mirren/Runtime/ObjectFactory.h"

#include <cstdlib>
#include <memory>

namespace Mirren::Runtime
{

namespace
{

using namespace Mirren::Audio::DSP::Filters;
using Audio::Plugin::CPackageInfo;
using Audio::Plugin::CSharedAudioPluginFactoryBase;
using Audio::Plugin::SharedAudioPluginFactory;
using Audio::Plugin::kDefaultMakerName;

// Both members point to string literals, which live as long as the module. TEntryTeardown relies
// on this when it keeps classId until exit.
struct SEntry
{
    const char* displayName;
    // Registry form: braces and upper-case digits, compared byte for byte.
    const char* classId;
};

// In registration order; entry k is kEntries[k - 1]. Stored plug-in slots name these ids, so
// they never change.
constexpr SEntry kEntries[] = {
    {"Chorus", "{CB42E04B-F771-4880-82AC-57A284CDB8D0}"},
    {"Flanger", "{5ADB5561-B9AA-473B-BA5B-4D300F352D35}"},
    {"Tremolo", "{0B946F98-05E6-4973-A308-4A55BD64BEAB}"},
    {"Sweep Filter", "{F2B5C669-0630-438B-A6EF-2CB3BDE255C7}"},
    {"Phaser", "{1E26DE21-7494-4F09-A628-201B44DA3FBA}"},
    {"Rotator", "{2ADC821C-AC0E-4534-946D-05A87B6AAAF6}"},
    {"LP Filter", "{EB4EC801-CB38-42DA-A28C-C38656960246}"},
    {"HP Filter", "{B33F47AE-1E7E-4CAF-A4C2-1ACED596164D}"},
    {"BP Filter", "{C1BAF8FC-F5CF-4217-BD04-32B802E7CE95}"},
    {"Filter", "{6810EFEE-7C1D-4EAF-80AF-FBA785990C51}"},
    {"Phase Shifter", "{6E3607C8-3026-4FC6-8762-80D5D294DA43}"},
    {"EQ", "{1AD8E4DB-AABD-4E69-972A-124558AB5ED3}"},
    {"Micro EQ", "{91F631A6-407F-4D4E-BC3A-4EA47024D455}"},
    {"Level", "{73303067-352C-4BCE-9ED8-E23511221F4C}"},
    {"Comb Filter", "{39B8E858-55B5-4E81-B60D-9102F8C45FB9}"},
    {"Comb Filter IIR", "{89F4501D-8CE2-469F-8AF7-4D7BC9BFE44E}"},
    {"MS Encode", "{C2ECC26B-2F00-4B88-BD15-E248B563D80F}"},
    {"MS Decode", "{D0F7DC29-4179-475B-807A-846D2C2D4ED1}"},
    {"Pan", "{13C22791-7711-4226-860D-9A11C85B5B3E}"},
    {"Stereo Strip", "{2685CC17-92C9-412D-858F-DECDF21689AE}"},
    {"Gain", "{6975E4CA-410C-48A8-BE71-1815302743C8}"},
    {"Mute", "{C5C1125E-D79A-41C9-9830-31310661BD75}"},
    {"Compressor", "{8062F711-6BE7-4F6A-85CD-C0A71794F225}"},
    {"Gate", "{73EFC0D3-20C1-41D8-B48D-19BEB23F8C69}"},
    {"Ducker", "{80D6A1AC-8230-4EF4-8B81-2A8C4B3A9D64}"},
    {"Bit Crusher", "{CC4F3247-23D4-468E-B6E6-C8C0ACD45C72}"},
    {"Wave Shaper", "{DCFE8E7D-52C7-410A-A65A-5C8F367890FC}"},
    {"Freq Shifter", "{FE181886-3B1B-4878-9350-1EDDEAF540A6}"},
    {"Pitch Shifter", "{8EFEEA2C-223F-4EA2-9839-27AA4C2771D8}"},
    {"Harmonizer", "{A78C62F9-51FF-471C-A7DA-59C04D590F4A}"},
    {"Harmonizer", "{C4987E3B-2ECA-47A0-9BE5-1EF448EECFD6}"},
    {"Pitch Bender", "{83D3D1F2-0378-408D-A9E9-2438554BA070}"},
    {"Tovin Wah", "{8C480540-F857-4EEE-80CA-F98DDFB7EA98}"},
    {"Echo", "{6D7CEC42-D610-4006-AAF3-71E446A82022}"},
    {"Reverb", "{74B23332-66DA-47B6-886D-74A832F21900}"},
    {"MultiTap Delay", "{6EDD6A47-3D5E-41C9-A190-CC3BBD839AEF}"},
    {"Audio Player", "{4F8068AB-8D29-40CB-BFB8-A3CA0CF35ADB}"},
    {"Convolver", "{86DDD905-0FF9-4F60-94FA-1D59513D9F56}"},
    {"MIDIThru", "{78058F68-170C-46CC-9043-4D6AFC8D504B}"},
    {"Audio Player", "{99717D10-9FBD-4CCE-92EF-158A15B81CB9}"},
    {"Phase Flip", "{777A2B8E-023C-4FE4-91B4-5F1D649D2D97}"},
};

// Every entry selects the default shared configuration, whose paths create their folders.
constexpr int32_t kConfigFlags = 0;
constexpr int32_t kEQPeakBands = 3;
// In milliseconds, so the echo is created for delays of up to 8 seconds.
constexpr double kEchoMaxDelayMs = 8000.0;
constexpr int32_t kMultiTapMaxTaps = 8;
constexpr double kMultiTapMaxDelayMs = 5000.0;
// The two gain limits are symmetrical around 0 dB. With the text format in MakeGainCreate they
// print as -40.0 and +40.0.
constexpr double kGainMinimumDb = -40.0;
constexpr double kGainMaximumDb = 40.0;

// The exit-time step of entry Number: removes and deletes the factory it registered, and does
// nothing when its registration was refused.
template<int Number>
struct TEntryTeardown
{
    // Each Number has its own copy, null until its registration succeeds. It points at the id in
    // kEntries, so nothing has to be freed.
    static inline const char* registeredClassId = nullptr;

    // A plain function without parameters, as AtModuleExit receives it; the template argument
    // tells it which entry to remove.
    static void Run()
    {
        // Without this check, an entry whose key was already taken would remove the factory that
        // somebody else registered under that key.
        if (registeredClassId != nullptr)
            UnregisterPluginFactory(registeredClassId, true);
    }
};

// Registers factory under its entry's key, or deletes it when the key is taken. The class id
// the entry registered under, null when refused.
[[nodiscard]] const char* RegisterFactory(const SEntry& entry,
                                          std::unique_ptr<CSharedAudioPluginFactoryBase> factory)
{
    // The registry gets the bare pointer while the unique_ptr still owns the factory. On a refusal
    // the early return therefore deletes it.
    if (!RegisterObjectFactory(entry.classId, kAudioPluginFactoryInterfaceId, factory.get()))
        return nullptr;
    // Only after a successful registration does ownership pass on; from here until TEntryTeardown
    // runs, the factory must not be deleted by this code. Without the release it would be
    // destroyed at return and the registry would hold a dangling pointer.
    static_cast<void>(factory.release());
    return entry.classId;
}

// Entry Number's routine: the first call builds its factory with makeFactory(entry, package)
// and registers it; every call returns whether that registration succeeded.
template<int Number, typename MakeFactory>
bool RegisterEntryOnce(const char* packageName, const MakeFactory& makeFactory)
{
    // The language runs the initializer of a local static once and makes concurrent first callers
    // wait for it. That static belongs to one instantiation, and another effect or argument type
    // makes another one. So use each Number with one effect only: a second instantiation would be
    // refused for the same key and would set registeredClassId to null, after which the exit step
    // no longer removes the first factory.
    static const bool isRegistered = [&] {
        // Numbers count from 1 and the table from 0: entry 12 is kEntries[11], the EQ. Number has
        // to lie between 1 and 41.
        const SEntry& entry = kEntries[Number - 1];
        // Lives only until this initializer ends; makeFactory receives it by reference while it
        // builds the factory.
        const CPackageInfo package(kDefaultMakerName, packageName, entry.displayName);
        TEntryTeardown<Number>::registeredClassId =
            RegisterFactory(entry, makeFactory(entry, package));
        // Added after a refusal too, in which case the step finds a null id and does nothing.
        static_cast<void>(Runtime::AtModuleExit(&TEntryTeardown<Number>::Run));
        return TEntryTeardown<Number>::registeredClassId != nullptr;
    }();
    return isRegistered;
}

// Number and Effect are given by the caller, while Config follows from the argument: a creation
// record for some effects, a plain int32_t channel limit for others.
template<int Number, typename Effect, typename Config>
bool RegisterEntry(const char* packageName, const Config& argument)
{
    // Capturing the argument by reference is enough, because the lambda is called, if at all,
    // before this call returns. On later calls the argument is not looked at.
    return RegisterEntryOnce<Number>(
        packageName,
        [&argument](const SEntry& entry, const CPackageInfo& package)
        {
            return std::make_unique<SharedAudioPluginFactory<Effect, Config>>(
                entry.classId, package, argument, kConfigFlags);
        });
}

// The same for an effect built without an argument.
template<int Number, typename Effect>
bool RegisterEntry(const char* packageName)
{
    // Passing void as the configuration type selects the factory form without a creation argument.
    // Entries 17 to 20 and 39 come this way.
    return RegisterEntryOnce<Number>(
        packageName,
        [](const SEntry& entry, const CPackageInfo& package)
        {
            return std::make_unique<SharedAudioPluginFactory<Effect, void>>(entry.classId, package,
                                                                            kConfigFlags);
        });
}

// A creation record whose only setting is the channel limit.
template<typename Record>
[[nodiscard]] Record WithChannels(int32_t channelLimit)
{
    // Fields other than the channel count keep what the record's own default initialization gives
    // them, so a record type used here must initialize its own members.
    Record record;
    // Converts to whatever type the record's field has, so records with different integer types
    // can share this template. The limit has to fit into that type, because the cast hides any
    // narrowing.
    record.channelsCount = static_cast<decltype(record.channelsCount)>(channelLimit);
    return record;
}

// Like the three functions below, it starts from the record with the channel limit and then
// overwrites only the fields that this package fixes.
[[nodiscard]] CSimpleEQ::Create MakeEQCreate(int32_t channelLimit)
{
    CSimpleEQ::Create create = WithChannels<CSimpleEQ::Create>(channelLimit);
    create.bandsCount = kEQPeakBands;
    return create;
}

[[nodiscard]] CGain::Create MakeGainCreate(int32_t channelLimit)
{
    CGain::Create create = WithChannels<CGain::Create>(channelLimit);
    create.minimumDb = kGainMinimumDb;
    create.maximumDb = kGainMaximumDb;
    // A printf-style format with a forced sign and one decimal: 3 becomes +3.0, 0 becomes +0.0 and
    // -12.25 keeps its minus sign.
    create.textFormat = "%+.1f";
    return create;
}

[[nodiscard]] CEcho::Create MakeEchoCreate(int32_t channelLimit)
{
    CEcho::Create create = WithChannels<CEcho::Create>(channelLimit);
    create.maxDelayMs = kEchoMaxDelayMs;
    return create;
}

// Both limits are set here, 8 taps and 5000 ms, which is 5 seconds; the channel count alone comes
// from the caller.
[[nodiscard]] CMultiTapDelay::Create MakeMultiTapCreate(int32_t channelLimit)
{
    CMultiTapDelay::Create create = WithChannels<CMultiTapDelay::Create>(channelLimit);
    create.maxTaps = kMultiTapMaxTaps;
    create.maxDelayMs = kMultiTapMaxDelayMs;
    return create;
}

} // namespace

// Registers the 41 entries in their fixed order, each component named packageName and each effect
// built for up to channelLimit channels. Later calls ignore their arguments and return the first
// call's result.
bool RegisterBuiltInPackage(const char* packageName, int32_t channelLimit)
{
    const char* const name = packageName;
    const int32_t n = channelLimit;
    using Biquad = CBiquadFilter::Create;
    // Every entry is tried, whatever an earlier one gave.
    bool ok = true;
    // The call stands to the left of &&, so it runs even when ok is already false. Written the
    // other way round, the first refusal would skip every entry after it.
    ok = RegisterEntry<1, CSimpleChorus>(name, WithChannels<CSimpleChorus::Config>(n)) && ok;
    ok = RegisterEntry<2, CSimpleFlanger>(name, WithChannels<CSimpleFlanger::Config>(n)) && ok;
    ok = RegisterEntry<3, CSimpleTremolo>(name, WithChannels<CSimpleTremolo::Config>(n)) && ok;
    ok = RegisterEntry<4, CSimpleAutoFilter>(name, WithChannels<CSimpleAutoFilter::Config>(n)) &&
         ok;
    ok = RegisterEntry<5, CSimplePhaser>(name, WithChannels<CSimplePhaser::Config>(n)) && ok;
    ok = RegisterEntry<6, CRotator>(name, WithChannels<CRotator::Config>(n)) && ok;
    // Entries 7 to 10 are four different effects that share one type of creation record, the
    // biquad filter's.
    ok = RegisterEntry<7, CResonantLowPassFilter>(name, WithChannels<Biquad>(n)) && ok;
    ok = RegisterEntry<8, CResonantHighPassFilter>(name, WithChannels<Biquad>(n)) && ok;
    ok = RegisterEntry<9, CBandFilter>(name, WithChannels<Biquad>(n)) && ok;
    ok = RegisterEntry<10, CSimpleMultiModeFilter>(name, WithChannels<Biquad>(n)) && ok;
    // Here the channel limit itself is the argument, so Config becomes int32_t and no record is
    // built.
    ok = RegisterEntry<11, CPhaseShifter>(name, n) && ok;
    ok = RegisterEntry<12, CSimpleEQ>(name, MakeEQCreate(n)) && ok;
    ok = RegisterEntry<13, CMicroEQ>(name, n) && ok;
    ok = RegisterEntry<14, CLevel>(name, n) && ok;
    ok = RegisterEntry<15, CCombFilter>(name, WithChannels<CCombFilter::Config>(n)) && ok;
    ok = RegisterEntry<16, CCombFilterIIR>(name, WithChannels<CCombFilterIIR::Config>(n)) && ok;
    // The channel limit does not reach entries 17 to 20, because these effects are built without
    // an argument.
    ok = RegisterEntry<17, CMSEncoder>(name) && ok;
    ok = RegisterEntry<18, CMSDecoder>(name) && ok;
    ok = RegisterEntry<19, CSimplePan>(name) && ok;
    ok = RegisterEntry<20, CSimpleStereoStrip>(name) && ok;
    ok = RegisterEntry<21, CGain>(name, MakeGainCreate(n)) && ok;
    ok = RegisterEntry<22, CMuteFilter>(name, n) && ok;
    ok = RegisterEntry<23, CCompressorWithMakeUp>(name, n) && ok;
    ok = RegisterEntry<24, CSimpleGate>(name, WithChannels<CSimpleGate::Create>(n)) && ok;
    ok = RegisterEntry<25, CSimpleDucker>(name, WithChannels<CSimpleDucker::Create>(n)) && ok;
    ok = RegisterEntry<26, CSimpleBitCrusher>(name, n) && ok;
    ok = RegisterEntry<27, CWaveShaperWithFilter>(name, n) && ok;
    ok = RegisterEntry<28, CSimpleFrequencyShifter>(name, n) && ok;
    ok = RegisterEntry<29, CSimplePitchShifter>(name, n) && ok;
    // Entries 30 and 31 share the display name Harmonizer but differ in effect and class id, so
    // the id and not the name tells them apart.
    ok = RegisterEntry<30, CSimpleHarmonizer>(name, n) && ok;
    ok = RegisterEntry<31, CSimpleHarmonizerMultiMono>(name, n) && ok;
    ok = RegisterEntry<32, CPitchBender>(name, n) && ok;
    ok = RegisterEntry<33, CTovinWah>(name, n) && ok;
    ok = RegisterEntry<34, CEcho>(name, MakeEchoCreate(n)) && ok;
    ok = RegisterEntry<35, CSimpleFDNReverb>(name, n) && ok;
    ok = RegisterEntry<36, CMultiTapDelay>(name, MakeMultiTapCreate(n)) && ok;
    ok = RegisterEntry<37, CAudioPlayer>(name, n) && ok;
    ok = RegisterEntry<38, CConvolver>(name, n) && ok;
    ok = RegisterEntry<39, CMIDIThruFilter>(name) && ok;
    // The same effect as entry 37, with the same display name, under a second class id. Each id
    // has its own factory, so removing one of the two entries would leave stored slots that name
    // its id without a plug-in.
    ok = RegisterEntry<40, CAudioPlayer>(name, n) && ok;
    ok = RegisterEntry<41, CPhaseFlipFilter>(name, n) && ok;
    // False means that at least one entry was refused; those that succeeded stay registered and
    // are removed at module exit.
    return ok;
}

} // namespace Mirren::Runtime
