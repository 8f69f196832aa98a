// Lets a hosting object ask its named-objects factory for an audio init configuration without
// knowing the class that answers: this factory hands out automatic channel mappers.
#pragma once

#include "Mirren/Audio/DSP/AutoAudioIOMapper.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"

#include <memory>

namespace Mirren::Audio::DSP
{

// Makes CAutoAudioIOMapper objects under the name kObjectName and the interface id of
// IAudioInitConfig. Each one is a copy of the factory's prototype mapper (the inner configuration
// it wraps is shared, not copied), or a mapper without minimums or inner configuration when the
// factory has no prototype. Owns its prototype; keeps nothing of what it hands out. Its queries
// change nothing, so any thread may ask once it is built.
class CAutoAudioIOMappingFactory final : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    static constexpr const char* kObjectName = IAudioInitConfig::kObjectName;

    // The prototype is a copy of prototype; null gives a factory without one.
    explicit CAutoAudioIOMappingFactory(const CAutoAudioIOMapper* prototype = nullptr);
    // The copy gets a prototype of its own, equal to other's.
    CAutoAudioIOMappingFactory(const CAutoAudioIOMappingFactory& other);
    CAutoAudioIOMappingFactory& operator=(const CAutoAudioIOMappingFactory&) = delete;
    ~CAutoAudioIOMappingFactory() override;

    // A new mapper as an IAudioInitConfig* (owned by the caller) when name is kObjectName and
    // interfaceId is IAudioInitConfig's id; null otherwise, also for a null name or id. extra is
    // not used.
    [[nodiscard]] void* CreateObject(const char* name, const char* interfaceId,
                                     void* extra) const override;
    // Deletes an object made with IAudioInitConfig's id through that interface.
    [[nodiscard]] bool DestroyObject(void* object, const char* interfaceId) const override;
    [[nodiscard]] bool CanCreate(const char* name, const char* interfaceId) const override;
    // Always null: the factory serves requests for its one name and lists nothing, so that
    // owners walking their factories' names (metadata copies, serialization) never meet it.
    [[nodiscard]] Containers::IConstValueIterator<const char*>*
    CreateNamesIterator() const override;
    [[nodiscard]] Runtime::IClonableNamedObjectsFactory* Clone() const override;

private:
    std::unique_ptr<CAutoAudioIOMapper> prototype;
};

} // namespace Mirren::Audio::DSP
