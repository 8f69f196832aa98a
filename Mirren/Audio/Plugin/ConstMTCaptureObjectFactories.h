// The shared copied values of one kind that a plug-in builds from its descriptions and their
// initial values, shown read-only: one copying factory per description, all guarded by the same
// group lock.
#pragma once

#include "Mirren/Audio/Plugin/MTCaptureObjectFactory.h"
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactories.h"
#include "Mirren/Containers/ValueVector.h"
#include "Mirren/Containers/Vector.h"

#include <cassert>
#include <memory>
#include <vector>

namespace Mirren::Audio::Plugin
{

// One factory per description, in the descriptions' order: each has a copy of its description,
// holds the initial value of the same index and is guarded by the lock given (not owned, may be
// null; it must outlive the factories). Readers see the factories read-only; the owner writes
// through GetFactory.
template<typename IConstInfo, typename CInfo>
class TConstMTCaptureObjectFactories
    : public virtual Containers::IConstVector<DataModel::TIConstCaptureObjectFactory<
          typename DataModel::TCaptureKind<IConstInfo>::Value, IConstInfo>>
{
public:
    using Factory = TMTCaptureObjectFactory<IConstInfo, CInfo>;
    using Value = typename Factory::Value;
    using Interface = DataModel::TIConstCaptureObjectFactory<Value, IConstInfo>;

    // Not RT. initialValues has at least as many values as infos has descriptions.
    TConstMTCaptureObjectFactories(const Containers::IConstVector<IConstInfo>& infos,
                                   const Containers::IConstValueVector<Value>& initialValues,
                                   Core::ILock* lock)
    {
        assert(initialValues.GetCount() >= infos.GetCount());
        const int count = infos.GetCount();
        factories.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
        for (int index = 0; index < count; ++index)
        {
            auto factory = std::make_unique<Factory>();
            Detail::CopyDescription(factory->GetWritableInfo(), infos.GetAt(index));
            factory->SetValue(initialValues.GetAt(index));
            factory->SetLock(lock);
            factories.push_back(std::move(factory));
        }
    }
    TConstMTCaptureObjectFactories(const TConstMTCaptureObjectFactories&) = delete;
    TConstMTCaptureObjectFactories& operator=(const TConstMTCaptureObjectFactories&) = delete;

    [[nodiscard]] int GetCount() const override { return static_cast<int>(factories.size()); }
    [[nodiscard]] const Interface& GetAt(int index) const override { return GetFactory(index); }

    // The factory itself, for its owner's writes and the reader's HasChanged and TakeValue.
    [[nodiscard]] Factory& GetFactory(int index) const
    {
        assert(index >= 0 && index < GetCount());
        return *factories[static_cast<std::size_t>(index)];
    }

    ~TConstMTCaptureObjectFactories() override = default;

private:
    std::vector<std::unique_ptr<Factory>> factories;
};

} // namespace Mirren::Audio::Plugin
