// The named factory through which a slot's metadata offers a file loader that lives in a library
// linked above this one: it makes the loader through the process-wide object registry by class
// id, so that the filters never link the library that registers it.
#pragma once

namespace Mirren::DataModel::Objects
{
class CMTSharedMetadata;
}

namespace Mirren::Audio::DSP::Filters
{

// Not RT, while metadata is being built: adds a factory answering name for the loader interface
// with a new object of the registered class classId (both static texts). Asked while no such
// class is registered, it creates nothing.
void AddRegisteredLoaderFactory(DataModel::Objects::CMTSharedMetadata& metadata, const char* name,
                                const char* classId);

} // namespace Mirren::Audio::DSP::Filters
