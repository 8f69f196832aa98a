// Models that take in the objects of other models: a model of another thread through thread
// proxies and a named entry for the model itself, a model of the same thread by reference, and
// the removal of what one model brought in.
#pragma once

namespace Mirren::Runtime
{
class CDynamicObject;
class IConstDynamicObjectsDictionary;
class IDynamicObjectsDictionary;
class INamedObjectsFactory;
} // namespace Mirren::Runtime

namespace Mirren::System
{
class IThreadInvoker;
} // namespace Mirren::System

namespace Mirren::Core
{
class IMessageLog;
} // namespace Mirren::Core

namespace Mirren::AppEngine
{

class CSkinModelFactory;
class ISkinModel;
class ISkinModelExposure;

// Called with the model factory and the text before the text is parsed, to register what the
// text needs (actions, constants).
using ModelTextHook = void (*)(CSkinModelFactory* factory, const char* text);

// Every import runs on the target model's thread and enters each object under its full name: the
// source model's name, then "." when that name is not empty, then the object's own name. When an
// exposure is given, only the objects whose full name it exposes are taken in. An add that the
// target refuses (the name is taken) makes the result false; the import goes on with the next
// object. The source model and its thread must outlive the target model.

// Enters into target, under the source model's name, an entry that answers
// Runtime::INamedObjectsFactory (a factory of thread proxies of source's objects, owned by the
// entry) and ISkinModel (source itself, borrowed), unless the name is empty or the
// exposure refuses it; then imports source's objects through thread proxies. True when the entry
// (if any) and every proxy were added.
bool ImportModel(ISkinModel& target, ISkinModel& source, const ISkinModelExposure* exposure);

// Hands target, through its thread-proxy registrations and with ownership, one proxy for each
// object of sourceObjects that is a model value or an action, named after prefix (null or empty:
// no prefix). Each proxy fires its events on target's thread and connects itself on the source's
// thread, which sourceInvoker runs (at once when that is the calling thread). A writable value
// gets a writable proxy; other objects are passed over. True when every proxy was added, and
// when there was nothing to add.
bool ImportObjectsThroughProxies(ISkinModel& target, const char* prefix,
                                 System::IThreadInvoker* sourceInvoker,
                                 const Runtime::IConstDynamicObjectsDictionary& sourceObjects,
                                 const ISkinModelExposure* exposure);

// Adds source's objects themselves to target's dictionary, without ownership: both models then
// share them, and they keep firing their events on their own thread. True when every object was
// added.
bool ImportObjects(ISkinModel& target, ISkinModel& source, const ISkinModelExposure* exposure);

// ImportObjects, leaving out as well every object whose full name excluded (null: none) exposes.
bool ImportObjectsExcept(ISkinModel& target, ISkinModel& source, const ISkinModelExposure* exposure,
                         const ISkinModelExposure* excluded);

// Adds every object of collection whose full name (prefix, "." and the object's name, or the
// name alone when prefix is null or empty) filter (null: every name) exposes to model's
// dictionary, without ownership: the collection keeps its objects and must outlive the model.
// True when every add succeeded; a refused add does not stop the others.
bool ExposeObjectCollection(ISkinModel& model, const Runtime::IDynamicObjectsDictionary& collection,
                            const char* prefix, const ISkinModelExposure* filter);

// Removes from target every entry named like an object of source, by the object's own name
// without the source's prefix: the objects that a model merged into its parent under their own
// names.
void RemoveObjectsOf(ISkinModel& target, ISkinModel& source);

// Builds model's objects from model text held in memory: a skin parser and a model factory on
// log (null: none) and model, the hook (if any) called with the factory and the text, then the
// factory's full pass over the text. The result of that pass: false when the text is not a model
// or an element failed, with the reasons in log.
bool ParseModelText(const char* text, ISkinModel& model, Core::IMessageLog* log,
                    ModelTextHook hook);

// Lets object answer Runtime::INamedObjectsFactory with factory, deleting it with itself when
// owned is set. The result of CDynamicObject::AddSubObject: false when object already answers
// that id, in which case an owned factory is deleted at once.
bool AddNamedObjectsFactoryInterface(Runtime::CDynamicObject& object,
                                     Runtime::INamedObjectsFactory* factory, bool owned);
// The same for ISkinModel.
bool AddSkinModelInterface(Runtime::CDynamicObject& object, ISkinModel* model, bool owned);

} // namespace Mirren::AppEngine
