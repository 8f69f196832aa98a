// One registration of a custom widget factory with the skin UI builder: the factory (owned or
// not), the builder that holds the entry and the skin element name it was registered under.
#pragma once

#include "Mirren/AppEngine/CustomWidget.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Ownership.h"

namespace Mirren::AppEngine
{

class CSkinUIElementsHandler;

// A plain record, kept and owned by its builder; GUI thread only.
struct CCustomWidgetFactoryEntry
{
    // The factory is deleted with the entry when owned is 1; the entry copies the name (null
    // reads as ""). When the copy fails, an owned factory is deleted before the failure leaves.
    CCustomWidgetFactoryEntry(CSkinUIElementsHandler* builder, const char* name,
        const ICustomWidgetFactory* factory, int owned)
        : factory(factory, owned == 1), builder(builder), name(name != nullptr ? name : "")
    {
    }

    Core::TOwnership<const ICustomWidgetFactory> factory;
    // Not owned.
    CSkinUIElementsHandler* builder;
    Core::CCharString name;
};

} // namespace Mirren::AppEngine
