// The interface query of the host side's unreferenced objects (event list, parameter changes,
// value queues): they answer for FUnknown and their one interface, and count no references.
#pragma once

#include "pluginterfaces/base/funknown.h"

namespace Mirren::Audio::VST3Boundary
{

template <class TInterface>
Steinberg::tresult AnswerHostInterface(TInterface* self, const Steinberg::TUID iid, void** obj)
{
    if (Steinberg::FUnknownPrivate::iidEqual(iid, TInterface::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
    {
        *obj = self;
        return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

} // namespace Mirren::Audio::VST3Boundary
