// Automatic channel mappers handed out by name and interface id.
#include "Mirren/Audio/DSP/AutoAudioIOMappingFactory.h"

#include "Mirren/Audio/DSP/AutoAudioIOMapper.h"

#include <cstring>

namespace Mirren::Audio::DSP
{

namespace
{

// Ids are compared byte for byte, as everywhere in the runtime.
[[nodiscard]] bool IsConfigurationId(const char* interfaceId) noexcept
{
    // The null test must come first, because strcmp may not be given a null pointer.
    return interfaceId != nullptr && std::strcmp(interfaceId, IAudioInitConfig::kInterfaceId) == 0;
}

// The copy keeps the same inner pointer, so that configuration has to outlive the copy as well.
[[nodiscard]] std::unique_ptr<CAutoAudioIOMapper> CopyMapper(const CAutoAudioIOMapper* mapper)
{
    return mapper == nullptr ? nullptr : std::make_unique<CAutoAudioIOMapper>(*mapper);
}

} // namespace

// Inside the initializer, the argument is the parameter, which hides the member of the same name.
CAutoAudioIOMappingFactory::CAutoAudioIOMappingFactory(const CAutoAudioIOMapper* prototype)
    : prototype(CopyMapper(prototype))
{
}

CAutoAudioIOMappingFactory::CAutoAudioIOMappingFactory(const CAutoAudioIOMappingFactory& other)
    : prototype(CopyMapper(other.prototype.get()))
{
}

CAutoAudioIOMappingFactory::~CAutoAudioIOMappingFactory() = default;

void* CAutoAudioIOMappingFactory::CreateObject(const char* name, const char* interfaceId,
                                               void* /*extra*/) const
{
    if (!CanCreate(name, interfaceId))
        return nullptr;
    // The pointer is held as IAudioInitConfig* before it turns into void*. The interface is a
    // virtual base, so its address may differ from the mapper's, and DestroyObject casts the void*
    // back to exactly this type.
    IAudioInitConfig* const mapper =
        prototype ? new CAutoAudioIOMapper(*prototype) : new CAutoAudioIOMapper();
    return mapper;
}

bool CAutoAudioIOMappingFactory::DestroyObject(void* object, const char* interfaceId) const
{
    if (!IsConfigurationId(interfaceId))
        return false;
    // The virtual destructor lets the whole mapper be deleted through the interface. A null object
    // is accepted and still reports true.
    delete static_cast<IAudioInitConfig*>(object);
    return true;
}

bool CAutoAudioIOMappingFactory::CanCreate(const char* name, const char* interfaceId) const
{
    return name != nullptr && std::strcmp(name, kObjectName) == 0 && IsConfigurationId(interfaceId);
}

Containers::IConstValueIterator<const char*>*
CAutoAudioIOMappingFactory::CreateNamesIterator() const
{
    return nullptr;
}

// The clone gets its own prototype through the copy constructor, so it does not depend on this
// factory's lifetime.
Runtime::IClonableNamedObjectsFactory* CAutoAudioIOMappingFactory::Clone() const
{
    return new CAutoAudioIOMappingFactory(*this);
}

} // namespace Mirren::Audio::DSP
