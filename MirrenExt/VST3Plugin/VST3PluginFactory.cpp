// The factory's records and the creation of instances.
#include "MirrenExt/VST3Plugin/VST3PluginFactory.h"

#include "Mirren/System/UTF8.h"
#include "MirrenExt/VST3Plugin/VST3Guard.h"

#include <cstring>

namespace MirrenExt::VST3Plugin
{
namespace
{
// The array reference lets the compiler deduce size, so the bound follows the field's own
// declaration and counts char16 units, not bytes.
template<size_t size>
void ToUTF16(const char* text, Steinberg::char16 (&out)[size])
{
    // The cast below is only meaningful while both character types have the same width, so a
    // platform where they differ must fail to compile.
    static_assert(sizeof(Steinberg::char16) == sizeof(char16_t));
    auto* target = reinterpret_cast<char16_t*>(out);
    // Here sizeof gives the whole array in bytes, because out is a reference and has not decayed
    // to a pointer. The zero fill also supplies the terminator, which the copy at the end does not
    // write.
    std::memset(out, 0, sizeof(out));
    // A text too long for the field is left empty by the conversion: cut it to fit instead.
    std::u16string converted = Mirren::System::UTF8ToUTF16(text);
    // One unit stays reserved for the terminator: with a size of 64, a text of 64 units is cut to
    // 63 and out[63] remains zero, while one of 63 units passes whole.
    if (converted.size() >= size)
        converted.resize(size - 1);
    std::char_traits<char16_t>::copy(target, converted.data(), converted.size());
}
} // namespace

CVST3PluginFactory::CVST3PluginFactory(const Steinberg::PFactoryInfo& factoryInfo)
    : factoryInfo(factoryInfo)
{
}

CVST3PluginFactory::~CVST3PluginFactory()
{
    // The exchange needs a modifiable expected value, hence the local copy. The module pointer is
    // cleared only if it still names this object, so destroying one factory leaves another that
    // has been set in its place.
    CVST3PluginFactory* self = this;
    moduleFactory.compare_exchange_strong(self, nullptr);
}

bool CVST3PluginFactory::RegisterClass(const Steinberg::PClassInfo2& info,
                                       CreateInstanceFunction create, void* context)
{
    // A non-null createFunction is also the mark that a class exists, which the other methods
    // test. A null create is therefore refused: storing it would leave the records filled but the
    // class still reported as absent.
    if (createFunction != nullptr || create == nullptr)
        return false;
    classInfo = info;
    createFunction = create;
    createContext = context;
    return true;
}

Steinberg::tresult PLUGIN_API CVST3PluginFactory::queryInterface(const Steinberg::TUID iid,
                                                                 void** obj)
{
    if (obj == nullptr)
        return Steinberg::kInvalidArgument;
    using Steinberg::FUnknownPrivate::iidEqual;
    // The four interfaces form a single inheritance chain, so one pointer to the most derived of
    // them answers every accepted id.
    if (iidEqual(iid, Steinberg::FUnknown::iid) || iidEqual(iid, Steinberg::IPluginFactory::iid) ||
        iidEqual(iid, Steinberg::IPluginFactory2::iid) ||
        iidEqual(iid, Steinberg::IPluginFactory3::iid))
    {
        // The pointer handed out carries its own reference, which the caller gives back with
        // release.
        addRef();
        *obj = static_cast<Steinberg::IPluginFactory3*>(this);
        return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

Steinberg::uint32 PLUGIN_API CVST3PluginFactory::addRef()
{
    // fetch_add returns the value before the addition, so one is added to report the new count:
    // the first call on a fresh factory returns 2.
    return static_cast<Steinberg::uint32>(refCount.fetch_add(1) + 1);
}

Steinberg::uint32 PLUGIN_API CVST3PluginFactory::release()
{
    // The new count is kept in a local because the object may be gone after the delete, and
    // refCount can't be read again for the return value.
    const int32_t count = refCount.fetch_sub(1) - 1;
    if (count == 0)
        delete this;
    return static_cast<Steinberg::uint32>(count);
}

Steinberg::tresult PLUGIN_API CVST3PluginFactory::getFactoryInfo(Steinberg::PFactoryInfo* info)
{
    if (info == nullptr)
        return Steinberg::kInvalidArgument;
    *info = factoryInfo;
    return Steinberg::kResultOk;
}

Steinberg::int32 PLUGIN_API CVST3PluginFactory::countClasses()
{
    // Zero until RegisterClass has succeeded, so a host that enumerates never asks for a record
    // that was not filled.
    return createFunction != nullptr ? 1 : 0;
}

Steinberg::tresult PLUGIN_API CVST3PluginFactory::getClassInfo(Steinberg::int32 index,
                                                               Steinberg::PClassInfo* info)
{
    // With at most one class, 0 is the only valid index, and even that is refused before
    // registration.
    if (info == nullptr || index != 0 || createFunction == nullptr)
        return Steinberg::kInvalidArgument;
    // The class id is raw bytes that may contain zeros, so it is copied by its full size and not
    // as a string.
    std::memcpy(info->cid, classInfo.cid, sizeof(Steinberg::TUID));
    info->cardinality = classInfo.cardinality;
    std::memcpy(info->category, classInfo.category, sizeof(info->category));
    std::memcpy(info->name, classInfo.name, sizeof(info->name));
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3PluginFactory::getClassInfo2(Steinberg::int32 index,
                                                                Steinberg::PClassInfo2* info)
{
    if (info == nullptr || index != 0 || createFunction == nullptr)
        return Steinberg::kInvalidArgument;
    *info = classInfo;
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3PluginFactory::getClassInfoUnicode(
    Steinberg::int32 index, Steinberg::PClassInfoW* info)
{
    // Unlike the plain copies of the other two record getters, the text conversion builds strings
    // and can throw on allocation, so the work runs inside the guard.
    return CallGuarded([&]() -> Steinberg::tresult {
        if (info == nullptr || index != 0 || createFunction == nullptr)
            return Steinberg::kInvalidArgument;
        *info = Steinberg::PClassInfoW{};
        std::memcpy(info->cid, classInfo.cid, sizeof(Steinberg::TUID));
        info->cardinality = classInfo.cardinality;
        std::memcpy(info->category, classInfo.category, sizeof(info->category));
        // Name, vendor and the two versions are wide in this record and need converting; category
        // and subCategories stay 8-bit and are copied as they are.
        ToUTF16(classInfo.name, info->name);
        info->classFlags = classInfo.classFlags;
        std::memcpy(info->subCategories, classInfo.subCategories, sizeof(info->subCategories));
        ToUTF16(classInfo.vendor, info->vendor);
        ToUTF16(classInfo.version, info->version);
        ToUTF16(classInfo.sdkVersion, info->sdkVersion);
        return Steinberg::kResultOk;
    });
}

Steinberg::tresult PLUGIN_API CVST3PluginFactory::createInstance(Steinberg::FIDString cid,
                                                                 Steinberg::FIDString iid,
                                                                 void** obj)
{
    if (obj == nullptr)
        return Steinberg::kInvalidArgument;
    *obj = nullptr;
    // Both ids arrive typed as strings but hold raw bytes, so the class id is compared over its
    // fixed length. *obj is already null here, and each refusal from now on leaves it so.
    if (cid == nullptr || iid == nullptr || createFunction == nullptr ||
        std::memcmp(cid, classInfo.cid, sizeof(Steinberg::TUID)) != 0)
        return Steinberg::kNoInterface;
    return CallGuarded([&]() -> Steinberg::tresult {
        Steinberg::FUnknown* instance = createFunction(createContext);
        if (instance == nullptr)
            return Steinberg::kOutOfMemory;
        Steinberg::TUID wanted;
        // queryInterface takes the id as a TUID, so the bytes behind the string-typed pointer are
        // copied into one.
        std::memcpy(wanted, iid, sizeof(Steinberg::TUID));
        const Steinberg::tresult result = instance->queryInterface(wanted, obj);
        // The answer holds its own reference; the creation's goes.
        instance->release();
        // Whatever failure code the instance returned, the host sees kNoInterface. In that case
        // the release above dropped the creation's reference, the only one the instance was made
        // with.
        return result == Steinberg::kResultOk ? Steinberg::kResultOk : Steinberg::kNoInterface;
    });
}

Steinberg::tresult PLUGIN_API CVST3PluginFactory::setHostContext(Steinberg::FUnknown*)
{
    // The host's context is not kept; nothing in the factory depends on it.
    return Steinberg::kNotImplemented;
}

} // namespace MirrenExt::VST3Plugin
