// A hosted VST3 class from its module to an adapter: the class's product information, the
// creation and initialisation of component and controller, and the check whether a module
// offers a class. Every failure undoes the steps before it in reverse order.
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginAdapter.h"

#include "Mirren/Audio/PluginHost/VST3Host/VST3AudioProcessor.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostApplication.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostModule.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostText.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <string>

namespace Mirren::Audio::VST3Host
{

namespace
{

// The starting kind of every record. It stays when only the plain class information could be read,
// because that carries no sub-categories; kKindOther instead means that a text was read and no
// prefix fitted it.
constexpr int kLoaderKindUnspecified = 13;
constexpr int kKindOther = 14;
constexpr const char* kControllerCategory = "Component Controller Class";

// One row of the table that turns a sub-categories text into a kind. The prefix is compared from
// the first character and case-sensitively.
struct SKindEntry
{
    std::string_view prefix;
    int kind;
};

// Tried in this order; the first prefix of the sub-categories text wins.
constexpr SKindEntry kKinds[] = {
    {"Fx|Analyzer", 3},  {"Fx|Dynamics", 4},  {"Fx|Filter", 6},     {"Fx|Distortion", 7},
    {"Fx|Delay", 8},     {"Fx|Reverb", 9},    {"Fx|Modulation", 10}, {"Instrument", 1},
    {"Fx|Generator", 12}, {"Fx", 0},
};

// Joins path and cause with a colon: path "a.vst3" and cause "the class has no audio processor"
// give "a.vst3: the class has no audio processor". A null reason means the caller does not want
// the text; a null path leaves the part before the colon empty.
void SetReason(Core::CCharString* reason, const char* path, const std::string& cause)
{
    if (reason != nullptr)
        *reason = (std::string(path == nullptr ? "" : path) + ": " + cause).c_str();
}

// On success the pointer carries a reference of its own, as queryInterface demands, so the caller
// must release it in addition to the object it came from. Null means that the object lacks the
// interface, and then there is nothing to release. The object itself must not be null.
template<class TInterface>
TInterface* Query(Steinberg::FUnknown* object)
{
    TInterface* result = nullptr;
    if (object->queryInterface(TInterface::iid, reinterpret_cast<void**>(&result)) !=
        Steinberg::kResultOk)
        return nullptr;
    return result;
}

// Creates the object and asks for the interface in one call. The result carries one reference that
// the caller releases; null covers both an unknown class and a class without that interface.
template<class TInterface>
TInterface* CreateInstance(Steinberg::IPluginFactory& factory, const Steinberg::TUID classId)
{
    TInterface* result = nullptr;
    if (factory.createInstance(classId, TInterface::iid, reinterpret_cast<void**>(&result)) !=
        Steinberg::kResultOk)
        return nullptr;
    return result;
}

// The first class of category "Component Controller Class" to be created is replaced by each
// later one; the last one created is the controller.
Steinberg::Vst::IEditController* CreateControllerByCategory(Steinberg::IPluginFactory& factory)
{
    Steinberg::Vst::IEditController* controller = nullptr;
    const Steinberg::int32 count = CountVST3Classes(factory);
    for (Steinberg::int32 index = 0; index < count; ++index)
    {
        Steinberg::PClassInfo info{};
        // A class whose record cannot be read is skipped, so one bad entry does not end the
        // search.
        if (factory.getClassInfo(index, &info) != Steinberg::kResultOk ||
            ReadVST3Text(info.category) != kControllerCategory)
            continue;
        Steinberg::Vst::IEditController* const created =
            CreateInstance<Steinberg::Vst::IEditController>(factory, info.cid);
        if (created == nullptr)
            continue;
        // Gives up the reference to the earlier controller before its pointer is overwritten;
        // without this the object would leak. A later class that fails to create never gets here,
        // so it cannot displace a working controller.
        if (controller != nullptr)
            controller->release();
        controller = created;
    }
    return controller;
}

// Tries three ways in turn: the component that is its own controller, the class the component
// names, then a scan of the factory by category. The scan also runs when the named class exists on
// paper but cannot be created. In each case the caller owns one reference to the result; null
// means that all three failed.
Steinberg::Vst::IEditController* FindController(Steinberg::IPluginFactory& factory,
                                                Steinberg::Vst::IComponent& component)
{
    if (auto* const single = Query<Steinberg::Vst::IEditController>(&component))
        return single;
    Steinberg::TUID controllerId{};
    if (component.getControllerClassId(controllerId) == Steinberg::kResultOk)
    {
        if (auto* const created = CreateInstance<Steinberg::Vst::IEditController>(factory,
                                                                                  controllerId))
            return created;
    }
    return CreateControllerByCategory(factory);
}

// Fills info from the richer record of IPluginFactory2. False, with info untouched, when the
// factory lacks that interface or no readable record has the class ID; ReadVST3ClassInfo then
// falls back to ReadPlainClassInfo.
bool ReadExtendedClassInfo(Steinberg::IPluginFactory& factory, const Steinberg::FUID& classId,
                           DSP::CFilterProductInfo& info)
{
    auto* const factory2 = Query<Steinberg::IPluginFactory2>(&factory);
    if (factory2 == nullptr)
        return false;
    // Ends the loop through its condition instead of a return, so that the release of factory2
    // below is reached on a match as well.
    bool isFound = false;
    const Steinberg::int32 count = CountVST3Classes(*factory2);
    for (Steinberg::int32 index = 0; index < count && !isFound; ++index)
    {
        Steinberg::PClassInfo2 record{};
        if (factory2->getClassInfo2(index, &record) != Steinberg::kResultOk ||
            Steinberg::FUID::fromTUID(record.cid) != classId)
            continue;
        info.SetName(ReadVST3Text(record.name).c_str());
        const std::string vendor = ReadVST3Text(record.vendor);
        info.SetVendor(vendor.c_str());
        info.SetCopyright(vendor.c_str());
        info.SetVersion(ReadVST3Text(record.version).c_str());
        info.SetCategory(GetVST3PluginKind(ReadVST3Text(record.subCategories)));
        isFound = true;
    }
    factory2->release();
    return isFound;
}

// The plain record offers only the name of use here: version and vendor stay empty and the kind
// stays kLoaderKindUnspecified. With no match info is left as it was.
void ReadPlainClassInfo(Steinberg::IPluginFactory& factory, const Steinberg::FUID& classId,
                        DSP::CFilterProductInfo& info)
{
    const Steinberg::int32 count = CountVST3Classes(factory);
    for (Steinberg::int32 index = 0; index < count; ++index)
    {
        Steinberg::PClassInfo record{};
        if (factory.getClassInfo(index, &record) == Steinberg::kResultOk &&
            Steinberg::FUID::fromTUID(record.cid) == classId)
        {
            info.SetName(ReadVST3Text(record.name).c_str());
            return;
        }
    }
}

// Compares class IDs in the factory's list and creates no instance, whatever the category of the
// class is.
bool HasClass(Steinberg::IPluginFactory& factory, const Steinberg::FUID& classId)
{
    const Steinberg::int32 count = CountVST3Classes(factory);
    for (Steinberg::int32 index = 0; index < count; ++index)
    {
        Steinberg::PClassInfo record{};
        if (factory.getClassInfo(index, &record) == Steinberg::kResultOk &&
            Steinberg::FUID::fromTUID(record.cid) == classId)
            return true;
    }
    return false;
}

} // namespace

// "Fx|Reverb|Stereo" gives 9 and "Instrument|Synth" gives 1. "Fx|Mastering" fits none of the
// longer entries and falls through to the bare "Fx", giving 0, which is why that entry must stay
// last. A text such as "Spatial", or an empty one, gives 14.
int GetVST3PluginKind(std::string_view subCategories) noexcept
{
    for (const SKindEntry& entry : kKinds)
        if (subCategories.starts_with(entry.prefix))
            return entry.kind;
    return kKindOther;
}

DSP::CFilterProductInfo ReadVST3ClassInfo(Steinberg::IPluginFactory& factory,
                                          const Steinberg::FUID& classId)
{
    DSP::CFilterProductInfo info("", "", "", "", "", kLoaderKindUnspecified);
    if (!ReadExtendedClassInfo(factory, classId, info))
        ReadPlainClassInfo(factory, classId, info);
    // The vendor is empty after the plain record, but also when the extended record leaves it
    // blank. In both cases the factory's own vendor is used, if it can be read.
    if (*info.GetVendor() == 0)
    {
        Steinberg::PFactoryInfo factoryInfo{};
        if (factory.getFactoryInfo(&factoryInfo) == Steinberg::kResultOk)
        {
            const std::string vendor = ReadVST3Text(factoryInfo.vendor);
            info.SetVendor(vendor.c_str());
            info.SetCopyright(vendor.c_str());
        }
    }
    return info;
}

// From the module's start on, each step adds something to undo, so each failure branch releases
// one thing more than the branch before it. A new step needs its counterpart in all later
// branches. The path is put in front of the cause only here, through SetReason.
std::unique_ptr<CVST3PluginAdapter> LoadVST3Plugin(const char* path,
                                                   const Steinberg::FUID& classId,
                                                   Core::CCharString* reason,
                                                   System::IThreadInvoker* guiThread)
{
    Core::CCharString cause;
    const PluginHost::PluginModule module = StartVST3Module(path, &cause);
    if (module == nullptr)
    {
        SetReason(reason, path, cause.c_str());
        return nullptr;
    }
    Steinberg::IPluginFactory* const factory = GetVST3ModuleFactory(module, &cause);
    if (factory == nullptr)
    {
        // The module is already running although it gave no factory, so it must still be ended.
        EndVST3Module(module);
        SetReason(reason, path, cause.c_str());
        return nullptr;
    }
    // createInstance takes the raw 16 bytes of the ID, not the FUID object.
    Steinberg::TUID cid{};
    classId.toTUID(cid);
    auto* const component = CreateInstance<Steinberg::Vst::IComponent>(*factory, cid);
    if (component == nullptr)
    {
        factory->release();
        EndVST3Module(module);
        SetReason(reason, path, "the factory could not create the class as a component");
        return nullptr;
    }
    // A second reference to the component through another interface, which is why failures after
    // this point release both pointers.
    auto* const audioProcessor = Query<Steinberg::Vst::IAudioProcessor>(component);
    if (audioProcessor == nullptr)
    {
        component->release();
        factory->release();
        EndVST3Module(module);
        SetReason(reason, path, "the class has no audio processor");
        return nullptr;
    }
    const DSP::CFilterProductInfo info = ReadVST3ClassInfo(*factory, classId);
    auto hostApplication = std::make_unique<CVST3HostApplication>();
    if (component->initialize(hostApplication.get()) != Steinberg::kResultOk)
    {
        component->terminate();
        // Destroyed only after terminate, because the component received this pointer in
        // initialize and may use it until it is terminated.
        hostApplication.reset();
        audioProcessor->release();
        component->release();
        factory->release();
        EndVST3Module(module);
        SetReason(reason, path, "the component refused to initialize");
        return nullptr;
    }
    // Looked up after the component's initialize has succeeded. A class without a controller is
    // accepted: the adapter is then built with a null one.
    Steinberg::Vst::IEditController* const controller = FindController(*factory, *component);
    if (controller != nullptr)
        controller->initialize(hostApplication.get());
    auto adapter = std::make_unique<CVST3PluginAdapter>(component, audioProcessor, controller,
                                                        std::move(hostApplication), classId,
                                                        module, info, guiThread);
    // These releases give up only the loader's own references, taken by the calls above. The
    // module is not ended on this path, since it was handed to the adapter.
    if (controller != nullptr)
        controller->release();
    audioProcessor->release();
    component->release();
    factory->release();
    // Can be asked only once the adapter has built its processor. The text is a copy, so it still
    // exists for SetReason after the adapter is destroyed. Destroying the adapter takes the place
    // of the release calls in the earlier branches.
    const std::string unusable = adapter->GetProcessor().GetUnusableReason();
    if (!unusable.empty())
    {
        adapter.reset();
        SetReason(reason, path, unusable);
        return nullptr;
    }
    return adapter;
}

// Starts the module, reads its class list and ends it again, without creating the class. A module
// that does not start or gives no factory counts as not having the class, and the cause is not
// reported.
bool VST3ModuleHasClass(const char* path, const Steinberg::FUID& classId)
{
    const PluginHost::PluginModule module = StartVST3Module(path);
    if (module == nullptr)
        return false;
    Steinberg::IPluginFactory* const factory = GetVST3ModuleFactory(module);
    bool hasClass = false;
    if (factory != nullptr)
    {
        hasClass = HasClass(*factory, classId);
        // The factory's code lies in the module, so it is released before the module is ended.
        factory->release();
    }
    EndVST3Module(module);
    return hasClass;
}

} // namespace Mirren::Audio::VST3Host
