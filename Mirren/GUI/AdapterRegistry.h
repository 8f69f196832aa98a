// The process-wide list of live widget adapters, so that the ones whose windows outlive the
// library are detached and deleted when it unloads.
#pragma once

namespace Mirren::GUI
{

class IObjectAdapter;

// Registered adapters are owned by the registry only for the final sweep. Any thread; one lock
// makes the operations exclusive.
namespace AdapterRegistry
{
// Appends the adapter; adapters are swept in the order they were added.
void Add(IObjectAdapter* adapter);
// Takes out every entry equal to the adapter; nothing when it is not listed.
void Remove(IObjectAdapter* adapter);
// Detaches and deletes each listed adapter in list order, then empties the list. Runs when the
// library unloads; tests call it directly.
void DetachAndDeleteAll();
// How many adapters are listed.
[[nodiscard]] int GetCount();
} // namespace AdapterRegistry

} // namespace Mirren::GUI
