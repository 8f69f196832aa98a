// The module report of the offline host.
#include "tools/vst3-host/PluginReport.h"

#include "tools/vst3-host/PluginInstance.h"

#include "Mirren/System/UTF8.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>

namespace Corvex::VST3Host
{
namespace
{
// Prints a module as text by asking its factory and a fresh instance of each audio effect class.
// PrintModuleReport walks the class indices: PrintClass describes the class from the factory
// alone, then an instance is created and handed to PrintBuses, PrintParameters and PrintBusLayouts
// in turn. The layouts come last because asking for them can change the buses that the earlier
// parts report. A class that gives no instance makes the result false, but the walk goes on to the
// next one.
std::string ToUTF8(const Steinberg::char16* text)
{
    return Mirren::System::UTF16ToUTF8(reinterpret_cast<const char16_t*>(text));
}

std::string ToHex(const Steinberg::TUID cid)
{
    std::ostringstream text;
    // The mask undoes sign extension: a byte 0xA5 held in a signed char widens to 0xFFFFFFA5 and
    // is cut back to a5. The width is set for each byte because a stream drops it after one
    // output, and the zero fill keeps 0x05 as "05", so the id always has 32 digits.
    for (int index = 0; index < 16; ++index)
        text << std::hex << std::setw(2) << std::setfill('0')
             << (static_cast<unsigned>(cid[index]) & 0xFF);
    return text.str();
}

// Each newer factory interface is asked for on its own and adds a line when present, so an old
// factory still gets the basic line.
void PrintClass(Steinberg::IPluginFactory& factory, Steinberg::int32 index, std::ostream& out)
{
    Steinberg::PClassInfo info;
    if (factory.getClassInfo(index, &info) != Steinberg::kResultOk)
        return;
    out << "class " << index << ": cid " << ToHex(info.cid) << ", category \"" << info.category
        << "\", name \"" << info.name << "\", cardinality " << info.cardinality << "\n";
    // A successful query hands over a reference, which is released below whether or not the class
    // information could be read.
    Steinberg::IPluginFactory2* factory2 = nullptr;
    if (factory.queryInterface(Steinberg::IPluginFactory2::iid,
                               reinterpret_cast<void**>(&factory2)) == Steinberg::kResultOk)
    {
        Steinberg::PClassInfo2 info2;
        if (factory2->getClassInfo2(index, &info2) == Steinberg::kResultOk)
            out << "  sub-categories \"" << info2.subCategories << "\", vendor \""
                << info2.vendor << "\", version \"" << info2.version << "\", sdk \""
                << info2.sdkVersion << "\", flags " << info2.classFlags << "\n";
        factory2->release();
    }
    Steinberg::IPluginFactory3* factory3 = nullptr;
    if (factory.queryInterface(Steinberg::IPluginFactory3::iid,
                               reinterpret_cast<void**>(&factory3)) == Steinberg::kResultOk)
    {
        Steinberg::PClassInfoW wide;
        if (factory3->getClassInfoUnicode(index, &wide) == Steinberg::kResultOk)
            out << "  unicode name \"" << ToUTF8(wide.name) << "\", vendor \""
                << ToUTF8(wide.vendor) << "\"\n";
        factory3->release();
    }
}

void PrintBuses(Steinberg::Vst::IComponent& component,
                Steinberg::Vst::IAudioProcessor& processor, std::ostream& out)
{
    using namespace Steinberg::Vst;
    for (const MediaType type : {kAudio, kEvent})
    {
        for (const BusDirection direction : {kInput, kOutput})
        {
            const Steinberg::int32 count = component.getBusCount(type, direction);
            for (Steinberg::int32 index = 0; index < count; ++index)
            {
                BusInfo bus{};
                // A bus that gives no information is left out of the list, while the later ones
                // keep their own index.
                if (component.getBusInfo(type, direction, index, bus) != Steinberg::kResultOk)
                    continue;
                // "active" tells the bus's declared default, not whether it is switched on now.
                out << "  " << (type == kAudio ? "audio" : "event") << " "
                    << (direction == kInput ? "input" : "output") << " " << index << ": \""
                    << ToUTF8(bus.name) << "\", " << bus.channelCount << " channels, "
                    << (bus.busType == kMain ? "main" : "aux")
                    << ((bus.flags & BusInfo::kDefaultActive) != 0 ? ", active" : "");
                SpeakerArrangement arrangement = 0;
                // Event buses have no speakers, so just audio buses are asked. Hex stays set on a
                // stream, so it is put back to decimal; otherwise the next bus with 16 channels
                // would print as 10.
                if (type == kAudio &&
                    processor.getBusArrangement(direction, index, arrangement) ==
                        Steinberg::kResultOk)
                    out << ", arrangement 0x" << std::hex << arrangement << std::dec;
                out << "\n";
            }
        }
    }
}

// The layouts of stereo buses a host may ask for: one or two buses each way, as far as the
// plug-in has buses. Asking changes the instance's layout, so the report asks last.
void PrintBusLayouts(CPluginInstance& instance, std::ostream& out)
{
    using namespace Steinberg::Vst;
    // Needs an instance whose Create succeeded, since the component and processor are used without
    // a null check.
    Steinberg::Vst::IComponent& component = *instance.GetComponent();
    // The limit of 2 matches the arrays below. With 1 input bus and 3 output buses the questions
    // are 1/1 and 1/2; with no input or no output bus the loops ask nothing.
    const Steinberg::int32 inputBuses = std::min(component.getBusCount(kAudio, kInput), 2);
    const Steinberg::int32 outputBuses = std::min(component.getBusCount(kAudio, kOutput), 2);
    for (Steinberg::int32 inputs = 1; inputs <= inputBuses; ++inputs)
    {
        for (Steinberg::int32 outputs = 1; outputs <= outputBuses; ++outputs)
        {
            // Filled anew for each question, because the plug-in gets pointers it may write
            // through and a changed entry would otherwise carry over to the next one.
            SpeakerArrangement in[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
            SpeakerArrangement outArrangements[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
            const Steinberg::tresult answer =
                instance.GetProcessor()->setBusArrangements(in, inputs, outArrangements, outputs);
            // Anything but a plain yes, error codes included, is shown as refused.
            const bool isAccepted = answer == Steinberg::kResultTrue;
            out << "  bus layout: " << inputs << " stereo input bus" << (inputs > 1 ? "es" : "")
                << ", " << outputs << " stereo output bus" << (outputs > 1 ? "es" : "") << ": "
                << (isAccepted ? "accepted" : "refused") << "\n";
        }
    }
}

// Values are shown in the parameter's plain units, which the controller converts from the
// normalised range 0 to 1; the range printed is what 0.0 and 1.0 convert to.
void PrintParameters(CPluginInstance& instance, std::ostream& out)
{
    Steinberg::Vst::IEditController* controller = instance.GetController();
    if (controller == nullptr)
    {
        out << "  parameters: no edit controller\n";
        return;
    }
    const Steinberg::int32 count = controller->getParameterCount();
    out << "  parameters: " << count << "\n";
    for (Steinberg::int32 index = 0; index < count; ++index)
    {
        Steinberg::Vst::ParameterInfo info{};
        if (controller->getParameterInfo(index, info) != Steinberg::kResultOk)
            continue;
        // Drops parameters that a host can neither automate nor show as an output. The count
        // printed above still includes them, so the list can be shorter than the count.
        if ((info.flags & Steinberg::Vst::ParameterInfo::kCanAutomate) == 0 &&
            (info.flags & Steinberg::Vst::ParameterInfo::kIsReadOnly) == 0)
            continue;
        // "Reset to default" gives the declared default: a fresh instance shows the same value.
        const double declared =
            controller->normalizedParamToPlain(info.id, info.defaultNormalizedValue);
        const double current =
            controller->normalizedParamToPlain(info.id, controller->getParamNormalized(info.id));
        out << "    " << info.id << " \"" << ToUTF8(info.title) << "\" "
            << controller->normalizedParamToPlain(info.id, 0.0) << " .. "
            << controller->normalizedParamToPlain(info.id, 1.0) << ", default " << declared
            << ", value " << current
            << ((info.flags & Steinberg::Vst::ParameterInfo::kIsReadOnly) != 0 ? " (output)" : "")
            << "\n";
    }
}
} // namespace

bool PrintModuleReport(Steinberg::IPluginFactory& factory, std::ostream& out)
{
    Steinberg::PFactoryInfo info;
    // Missing factory information just leaves this line out and does not affect the result.
    if (factory.getFactoryInfo(&info) == Steinberg::kResultOk)
        out << "factory: vendor \"" << info.vendor << "\", url \"" << info.url << "\", email \""
            << info.email << "\", flags " << info.flags << "\n";
    const Steinberg::int32 classes = factory.countClasses();
    out << "classes: " << classes << "\n";
    bool isComplete = true;
    for (Steinberg::int32 index = 0; index < classes; ++index)
    {
        PrintClass(factory, index, out);
        Steinberg::PClassInfo classInfo;
        // Classes of other categories, such as separate controllers, are listed but not created on
        // their own.
        if (factory.getClassInfo(index, &classInfo) != Steinberg::kResultOk ||
            std::strcmp(classInfo.category, kVstAudioEffectClass) != 0)
            continue;
        // Declared inside the loop so that its destructor terminates and releases the plug-in
        // before the next class is tried, also after a failed Create.
        CPluginInstance instance;
        std::string error;
        if (!instance.Create(factory, classInfo.cid, error))
        {
            out << "  " << error << "\n";
            isComplete = false;
            continue;
        }
        // Create has returned true, so both pointers are set here; the controller may still be
        // null, which PrintParameters handles.
        PrintBuses(*instance.GetComponent(), *instance.GetProcessor(), out);
        PrintParameters(instance, out);
        PrintBusLayouts(instance, out);
    }
    return isComplete;
}

} // namespace Corvex::VST3Host
