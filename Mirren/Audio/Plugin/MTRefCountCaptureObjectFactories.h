// The shared snapshot values of one kind that a plug-in builds from its list of descriptions:
// one counted-snapshot factory per description, all guarded by the same group lock.
#pragma once

#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactory.h"
#include "Mirren/Containers/Vector.h"

#include <atomic>
#include <cassert>
#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::Audio::Plugin
{

namespace Detail
{

// Copies a description of the kind into a factory's own: custom-property descriptions copy from
// a reference, the others from a pointer (their pointer-less overload would copy only the common
// part).
template<typename CInfo, typename IConstInfo>
void CopyDescription(CInfo& target, const IConstInfo& source)
{
    if constexpr (requires { target.CopyFrom(source); })
        target.CopyFrom(source);
    else
        target.CopyFrom(&source);
}

} // namespace Detail

// One factory per description, in the descriptions' order: each has a copy of its description,
// has published the description's default and is guarded by the lock given (not owned, may be
// null; it must outlive the factories). The vector owns the factories; it is built and destroyed
// by the plug-in's owner, and its factories are used from any thread as their class says.
template<typename T, typename IConstInfo, typename CInfo>
class TMTRefCountCaptureObjectFactories
    : public virtual Containers::IVector<DataModel::TICaptureObjectFactory<T, IConstInfo>>
{
public:
    using Factory = TMTRefCountCaptureObjectFactory<T, IConstInfo, CInfo>;
    using Interface = DataModel::TICaptureObjectFactory<T, IConstInfo>;

    // Not RT.
    TMTRefCountCaptureObjectFactories(const Containers::IConstVector<IConstInfo>& infos,
                                      Core::ILock* lock)
    {
        const int count = infos.GetCount();
        factories.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
        for (int index = 0; index < count; ++index)
        {
            const IConstInfo& info = infos.GetAt(index);
            auto factory = std::make_unique<Factory>();
            Detail::CopyDescription(factory->GetWritableInfo(), info);
            factory->SetChangeCounter(&changes);
            factory->SetValue(factory->GetInfo().GetDefault());
            factory->SetLock(lock);
            factories.push_back(std::move(factory));
        }
    }
    TMTRefCountCaptureObjectFactories(const TMTRefCountCaptureObjectFactories&) = delete;
    TMTRefCountCaptureObjectFactories& operator=(const TMTRefCountCaptureObjectFactories&) = delete;

    [[nodiscard]] int GetCount() const override { return static_cast<int>(factories.size()); }
    [[nodiscard]] const Interface& GetAt(int index) const override { return GetFactory(index); }
    [[nodiscard]] Interface& GetAt(int index) override { return GetFactory(index); }

    // The factory itself, for the reader's HasChanged and TakeSnapshot and for purging.
    [[nodiscard]] Factory& GetFactory(int index) const
    {
        assert(index >= 0 && index < GetCount());
        return *factories[static_cast<std::size_t>(index)];
    }

    // RT: how many changes the factories have had; read before their flags, an unchanged count
    // means no flag was set since the count was last read.
    [[nodiscard]] uint64_t GetChangeCount() const noexcept { return changes.load(); }

    ~TMTRefCountCaptureObjectFactories() override = default;

private:
    // Declared first: the factories it counts for are destroyed before it.
    std::atomic<uint64_t> changes{0};
    std::vector<std::unique_ptr<Factory>> factories;
};

} // namespace Mirren::Audio::Plugin
