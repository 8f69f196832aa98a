// The texts, curves, surfaces and custom properties of a plug-in that its processing side reads
// as copies: one owned value, guarded by the lock of its group, handed out copy by copy.
#pragma once

#include "Mirren/Audio/Plugin/MTCaptureFactoryBase.h"
#include "Mirren/Audio/Plugin/MTCaptureFactoryValue.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/Core/ValueFactory.h"
#include "Mirren/DataModel/CaptureKind.h"
#include "Mirren/System/MTEventProvider.h"

#include <type_traits>

namespace Mirren::Audio::Plugin
{

// A model value of the kind described by IConstInfo that readers never reference in place: they
// take a copy (CreateValue, TakeValue), which they own.
//
// It starts with the description's default (an empty text, the constant default curve or
// surface, the empty property value) and the changed flag set. Every SetValue sets the changed
// flag and fires the value-changed event, also when the value stays the same; HasChanged says
// whether a value was set since the last TakeValue.
//
// Threads: any thread may set or copy. The lock given with SetLock (not owned, shared by a group
// of values; it must outlive the factory) guards the value and the changed flag; without one the
// factory guards them with a lock of its own. Events fire outside that lock.
template<typename IConstInfo, typename CInfo>
class TMTCaptureObjectFactory
    : public TMTCaptureFactoryBase<typename DataModel::TCaptureKind<IConstInfo>::Value, IConstInfo,
                                   CInfo>
{
public:
    using Value = typename DataModel::TCaptureKind<IConstInfo>::Value;
    using Copy = typename Core::TValueCopy<Value>::Type;

    TMTCaptureObjectFactory() { holder.SetValue(this->GetInfo().GetDefault()); }
    TMTCaptureObjectFactory(const TMTCaptureObjectFactory&) = delete;
    TMTCaptureObjectFactory& operator=(const TMTCaptureObjectFactory&) = delete;

    // Not RT (it copies). A copy of the value, owned by the caller, with the changed flag
    // cleared, both inside the lock, so that no set made in between goes unnoticed.
    [[nodiscard]] Copy TakeValue()
    {
        const Core::CScopedLock guard(&this->GetGuardLock());
        this->SetChanged(false);
        return holder.CreateValue();
    }

    // Not RT. A copy of the value made inside the lock: a text from new char[] (null for a null
    // text), an object to delete.
    [[nodiscard]] Copy CreateValue() const override
    {
        const Core::CScopedLock guard(&this->GetGuardLock());
        return holder.CreateValue();
    }

    // Not RT. Stores a copy when the kind's policy calls the value different and sets the
    // changed flag, inside the lock; then fires the value-changed event, changed or not.
    void SetValue(Value value) override
    {
        {
            const Core::CScopedLock guard(&this->GetGuardLock());
            holder.SetValue(value);
            this->SetChanged(true);
        }
        this->NotifyValueChanged();
    }

    // A text's copy ("" for a null text), made inside the lock; for the other kinds a copy of the
    // description's name. The caller releases it with delete[].
    [[nodiscard]] const char* GetValueAsText() const override
    {
        if constexpr (std::is_same_v<Value, const char*>)
        {
            const Core::CScopedLock guard(&this->GetGuardLock());
            return Detail::CopyText(holder.GetValue());
        }
        else
        {
            return Detail::CopyName(this->GetInfo());
        }
    }

    ~TMTCaptureObjectFactory() override = default;

private:
    Core::TValueFactory<Value, System::CMTEventProvider,
                        typename DataModel::TCaptureKind<IConstInfo>::Equals>
        holder;
};

} // namespace Mirren::Audio::Plugin
