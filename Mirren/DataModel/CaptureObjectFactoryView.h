// A value that other threads only hand out as copies (a capture object factory), seen as a plain
// model value, so that a timer proxy of the GUI thread can mirror it.
#pragma once

#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CaptureValueFactory.h"

#include <memory>

namespace Mirren::DataModel
{

namespace Detail
{

// The view's last copy of the factory's value.
template<typename T>
class TFactoryViewCopy;

// A text copy (new char[]), null for a null text.
template<>
class TFactoryViewCopy<const char*>
{
public:
    template<typename Factory>
    const char* Refresh(const Factory& factory)
    {
        copy.reset(factory.CreateValue());
        return copy.get();
    }

private:
    std::unique_ptr<char[]> copy;
};

// An object copy; a factory that holds no object yet reads as its description's default.
template<typename X>
class TFactoryViewCopy<const X&>
{
public:
    template<typename Factory>
    const X& Refresh(const Factory& factory)
    {
        copy.reset(factory.CreateValue());
        return copy != nullptr ? *copy : factory.GetInfo().GetDefault();
    }

private:
    std::unique_ptr<X> copy;
};

} // namespace Detail

// The read-only view. GetValue takes a new copy from the factory each time; the value it returns
// stays valid until the next GetValue or the view's destruction. Events, capture state,
// description and text are the factory's own.
//
// Threads: the view itself is used on one thread (the one that reads it, in practice the GUI
// thread of the proxy over it); the factory's events fire where the factory is changed. The
// factory is not owned and must outlive the view.
template<typename T, typename Info>
class TConstCaptureObjectFactoryView : public virtual TIConstCaptureObject<T, Info>
{
public:
    using Factory = TIConstCaptureObjectFactory<T, Info>;

    explicit TConstCaptureObjectFactoryView(Factory& factory) : factory(factory) {}
    TConstCaptureObjectFactoryView(const TConstCaptureObjectFactoryView&) = delete;
    TConstCaptureObjectFactoryView& operator=(const TConstCaptureObjectFactoryView&) = delete;
    ~TConstCaptureObjectFactoryView() override = default;

    [[nodiscard]] T GetValue() const override { return copy.Refresh(factory); }
    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override
    {
        return factory.GetValueChangedEvent();
    }
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override
    {
        return factory.GetBeginCaptureEvent();
    }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override
    {
        return factory.GetEndCaptureEvent();
    }
    [[nodiscard]] bool IsCaptured() const override { return factory.IsCaptured(); }
    [[nodiscard]] const Info& GetInfo() const override { return factory.GetInfo(); }
    [[nodiscard]] const Info& GetConstInfo() const override { return factory.GetConstInfo(); }
    [[nodiscard]] const char* GetValueAsText() const override { return factory.GetValueAsText(); }

private:
    Factory& factory;
    mutable Detail::TFactoryViewCopy<T> copy;
};

// The writable view: writes, typed texts and gestures go straight to the factory.
template<typename T, typename Info>
class TCaptureObjectFactoryView : public TConstCaptureObjectFactoryView<T, Info>,
                                  public virtual TICaptureObject<T, Info>
{
public:
    using WritableFactory = TICaptureObjectFactory<T, Info>;

    explicit TCaptureObjectFactoryView(WritableFactory& factory)
        : TConstCaptureObjectFactoryView<T, Info>(factory), writableFactory(factory)
    {
    }
    ~TCaptureObjectFactoryView() override = default;

    void SetValue(T value) override { writableFactory.SetValue(value); }
    void SetValueFromText(const char* text) override { writableFactory.SetValueFromText(text); }
    void BeginCapture() override { writableFactory.BeginCapture(); }
    void EndCapture() override { writableFactory.EndCapture(); }

private:
    WritableFactory& writableFactory;
};

} // namespace Mirren::DataModel
