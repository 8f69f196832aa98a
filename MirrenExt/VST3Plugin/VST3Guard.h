// The VST3 boundary rule in one place: nothing thrown inside the plug-in reaches the host.
#pragma once

#include "pluginterfaces/base/funknown.h"

#include <new>

namespace MirrenExt::VST3Plugin
{

// Runs body and returns its result; an allocation failure gives kOutOfMemory and any other
// exception kInternalError.
template<class Body>
Steinberg::tresult CallGuarded(Body&& body) noexcept
{
    try
    {
        return body();
    }
    catch (const std::bad_alloc&)
    {
        return Steinberg::kOutOfMemory;
    }
    catch (...)
    {
        return Steinberg::kInternalError;
    }
}

} // namespace MirrenExt::VST3Plugin
