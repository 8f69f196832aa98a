// The named-objects proxy factory between two real message-loop threads: which proxy each
// interface id gives, what gives nothing, how proxies are released, and what the description,
// event and serialization proxies do across the threads.
#include "Mirren/DataModel/NamedObjectsMTProxyFactory.h"

#include "tests/Mirren/DataModel/ThreadProxyProbes.h"

#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/CaptureDynamicObjectBuilder.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"
#include "Mirren/Serialization/DataBuffer.h"
#include "Mirren/Serialization/ValueSerialize.h"

#include <string>

namespace Mirren::DataModel::Testing
{
namespace
{

using Builder = CCaptureDynamicObjectBuilder;
using Objects::CNamedObjectsMTProxyFactory;

// Each test that asks through this gets whatever id the runtime has registered for Face, so such
// tests say nothing about the text of the id. The rows of MakeTableRows do that.
template<class Face>
[[nodiscard]] const char* IdOf()
{
    return Runtime::TTypeIds<Face>::GetInterfaceId();
}

// Serialization faces of its own that record the thread and the holder of each call.
class CNamedObjectsMTProxyFactorySerializableProbe final
    : public virtual Serialization::IValueSerializable
{
public:
    // The value is written before the scripted result is returned, so a call that answers false
    // still leaves 0.5 in the holder. The serialization test reads it back in both of its passes.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataHolder& holder) const override
    {
        serializeThread = std::this_thread::get_id();
        writtenHolder = &holder;
        static_cast<void>(holder.WriteDouble(kWritten));
        return result;
    }
    // The outcome of the read is dropped on purpose: the caller gets the scripted result, whatever
    // the holder delivered, and the test can tell that the proxy passes this very answer on.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataHolder& holder) override
    {
        deSerializeThread = std::this_thread::get_id();
        readHolder = &holder;
        static_cast<void>(holder.ReadDouble(read));
        return result;
    }

    // One half has an exact binary form, so the value read back can be compared with plain
    // equality. It also differs from the 0.0 that the reading side starts with.
    static constexpr double kWritten = 0.5;
    // The answer of both calls. The test changes it in a task on the source thread, the thread on
    // which the proxies are expected to run the calls, and waits for that task first.
    bool result = true;
    double read = 0.0;
    // Mutable, like writtenHolder, because Serialize is const and still has to leave its record.
    mutable std::thread::id serializeThread;
    // Kept only to be compared with the address of the caller's buffer. The buffers are locals of
    // the test task, so this pointer may outlive them and must not be dereferenced later.
    mutable const Serialization::IWriteDataHolder* writtenHolder = nullptr;
    std::thread::id deSerializeThread;
    const Serialization::IReadDataHolder* readHolder = nullptr;
};

// Counts its deletions.
class CDeletionProbe final : public virtual Serialization::IValueSerialize
{
public:
    explicit CDeletionProbe(int& deletions) : deletions(deletions) {}
    ~CDeletionProbe() override { ++deletions; }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataHolder&) const override { return true; }

private:
    // The counter belongs to the test and has to outlive the probe, whose destructor writes
    // through this reference.
    int& deletions;
};

// The objects of a dictionary that belongs to the source thread, each named after its kind,
// and a factory over them for the proxy thread.
class NamedObjectsMTProxyFactoryTest : public ::testing::Test
{
protected:
    // The entries are added on the constructing thread before any proxy exists. The descriptions
    // are then set on the source thread, which is the one the tests use for later changes to the
    // objects.
    NamedObjectsMTProxyFactoryTest()
    {
        const Builder builder(nullptr, nullptr, nullptr);
        Add("param",
            builder.CreateCaptureDynamicObject(static_cast<Builder::Param*>(&param), false, 0));
        // param and constParam are of the same class. Only the face given here differs, and
        // through it constParam is offered read-only, which is why the factory is expected to
        // refuse it a writable proxy.
        Add("constParam", builder.CreateCaptureDynamicObject(
                              static_cast<Builder::ConstParam*>(&constParam), false, 0));
        Add("string",
            builder.CreateCaptureDynamicObject(static_cast<Builder::String*>(&text), false, 0));
        Add("curve",
            builder.CreateCaptureDynamicObject(static_cast<Builder::Curve*>(&curve), false, 0));
        Add("surface",
            builder.CreateCaptureDynamicObject(static_cast<Builder::Surface*>(&surface), false, 0));
        Add("property", builder.CreateCaptureDynamicObject(
                            static_cast<Builder::CustomProperty*>(&property), false, 0));
        Add("action", builder.CreateCaptureDynamicObject(
                          static_cast<Objects::IConstAction*>(&action), false, 0));
        // One probe answers for three faces, each added on its own because a face is looked up by
        // its id. Calls through any of the three proxies therefore end in the same record.
        auto serializable = std::make_unique<Runtime::CDynamicObject>();
        EXPECT_TRUE(
            serializable->AddInterface<Serialization::IValueSerialize>(&serializer, false));
        EXPECT_TRUE(
            serializable->AddInterface<Serialization::IValueDeSerialize>(&serializer, false));
        EXPECT_TRUE(
            serializable->AddInterface<Serialization::IValueSerializable>(&serializer, false));
        Add("serializable", serializable.release());

        sourceThread.Run([&] {
            // The tests write values from 0.1 to 0.75 to param, all of them under this maximum.
            param.GetWritableInfo().SetMax(1.0);
            // Each description gets the same name as its dictionary entry. The table test relies
            // on it: it hands the entry's name to the row's check, which compares it with the name
            // the proxy reports.
            param.GetWritableInfo().SetName("param");
            constParam.GetWritableInfo().SetName("constParam");
            text.GetWritableInfo().SetName("string");
            curve.GetWritableInfo().SetName("curve");
            surface.GetWritableInfo().SetName("surface");
            property.GetWritableInfo().SetName("property");
            action.GetWritableInfo().SetName("action");
        });
    }

    // A separate void function because a fatal assertion returns from the function it stands in
    // and cannot be used in a constructor. A failure ends only this call, and the fixture goes on
    // with its next entry.
    void Add(const char* name, Runtime::IDynamicObject* object)
    {
        ASSERT_TRUE(objects.AddObject(name, object, true));
    }

    // On the proxy thread: a new proxy whose events fire there.
    [[nodiscard]] void* Create(const char* name, const char* interfaceId)
    {
        // The invoker makes the proxy deliver its events on the proxy thread. The pull-mode test
        // calls the factory directly, since it needs null in this place.
        return factory.CreateObject(name, interfaceId, &proxyThread.GetInvoker());
    }

    template<class Face>
    [[nodiscard]] Face* CreateAs(const char* name)
    {
        // The cast from void* is valid only if the pointer was made as exactly this face. Taking
        // the id and the cast from one template argument keeps the two from drifting apart.
        return static_cast<Face*>(Create(name, IdOf<Face>()));
    }

    // A proxy of name's object as Face, made on the proxy thread with listener registered there
    // on its value-changed event; null when the factory gives nothing.
    template<class Face>
    [[nodiscard]] Face* CreateListenedValue(const char* name, Core::ICommand& listener)
    {
        // The task writes this local by reference, which works because Run comes back only after
        // the task has ended.
        Face* made = nullptr;
        proxyThread.Run([&] {
            // Creation and registration share one task, so no notification queued for this thread
            // can run between them and be missed by the listener.
            made = CreateAs<Face>(name);
            if (made != nullptr)
                made->GetValueChangedEvent().AddListener(listener);
        });
        return made;
    }

    // The description proxy of name's object, made on the proxy thread with listener registered
    // there on its changed event; null when the factory gives nothing.
    [[nodiscard]] IConstObjectInfo* CreateListenedInfo(const char* name, Core::ICommand& listener)
    {
        IConstObjectInfo* info = nullptr;
        proxyThread.Run([&] {
            // Null is passed on instead of being reported here, so the calling test can stop with
            // its own fatal assertion.
            info = CreateAs<IConstObjectInfo>(name);
            if (info != nullptr)
                info->GetChangedEvent().AddListener(listener);
        });
        return info;
    }

    // The id follows from the static type of the pointer, so made must have the type it was
    // created as. A pointer converted to another face would bring another id and possibly another
    // address.
    template<class Face>
    void Destroy(Face* made)
    {
        EXPECT_TRUE(factory.DestroyObject(made, IdOf<Face>()));
    }

    // Holds the proxy's thread until the returned function is called; run then runs there first.
    [[nodiscard]] std::function<void()> HoldProxyThread(std::function<void()> run = [] {})
    {
        // The promise is shared because std::function needs copyable captures and a promise can
        // only be moved.
        auto gate = std::make_shared<std::promise<void>>();
        std::shared_future<void> opened = gate->get_future().share();
        auto blocked = std::make_shared<std::promise<void>>();
        std::future<void> isBlocked = blocked->get_future();
        proxyThread.Post([opened, blocked, run] {
            // Signalled before the wait starts, so once the caller gets its function back the loop
            // is known to be held, and whatever is posted afterwards queues up behind this task.
            blocked->set_value();
            // The limited wait keeps a test that fails to open the gate from blocking the loop for
            // good. After the timeout run is still called.
            static_cast<void>(opened.wait_for(kWaitTimeout));
            run();
        });
        EXPECT_EQ(isBlocked.wait_for(kWaitTimeout), std::future_status::ready);
        // To be called once, as a second set_value on the same promise throws. If the function is
        // dropped uncalled, destroying the promise also makes the future ready and the loop goes
        // on.
        return [gate] { gate->set_value(); };
    }

    // The loops are declared first and so destroyed last, after the captures, the dictionary and
    // the factory, which holds the address of an invoker of the source loop.
    CLoop sourceThread;
    CLoop proxyThread;
    Objects::CCaptureParam param;
    Objects::CCaptureParam constParam;
    Objects::CCaptureString text;
    Objects::CCaptureCurve curve;
    Objects::CCaptureSurface surface;
    Objects::CCaptureCustomProperty property;
    Objects::CAction action{nullptr, false};
    CNamedObjectsMTProxyFactorySerializableProbe serializer;
    // Declared after the objects its entries refer to, so it is destroyed while they still exist.
    // The factory below points to this dictionary and goes before it for the same reason.
    Runtime::CDynamicObjectsDictionary objects;
    const CNamedObjectsMTProxyFactory factory{&objects, &sourceThread.GetInvoker()};
};

// A proxy of a value face: it can be brought up to date, it mirrors the named source, and it is
// writable exactly when the face asked for is.
template<class Face, class ReadOnly, class Writable>
void ExpectValueProxy(void* made, const char* name, bool isWritable)
{
    // Face must be the type that belongs to the id the proxy was made with, since a cast from
    // void* checks nothing. Each row pairs the two.
    Face* const face = static_cast<Face*>(made);
    EXPECT_NE(dynamic_cast<IProxyValueUpdate*>(face), nullptr);
    // Asked of the real object and not of the static type, and compared in both directions: a
    // read-only proxy that can still be cast to the writable face fails just as a writable one
    // that cannot.
    EXPECT_EQ(dynamic_cast<Writable*>(face) != nullptr, isWritable);
    // Both plain faces and both proxy faces convert to the read-only face, so one line reads the
    // name for all four rows of a kind.
    const ReadOnly& readOnly = *face;
    EXPECT_STREQ(readOnly.GetInfo().GetName(), name);
}

// The texts are string literals, so rows can be copied and returned without regard to who owns
// them.
struct STableRow
{
    const char* id;
    const char* name;
    // The face of the named object that the proxy must not be.
    const char* sourceId;
    // Takes void* because the face differs from row to row. It is called only with a proxy that is
    // not null, before that proxy is released.
    std::function<void(void* made, const char* name)> expectProxy;
};

// The four rows of one value kind, asked of its writable object.
template<typename T, class Info>
void AddValueKindRows(std::vector<STableRow>& rows, const char* name, const char* writableId,
                      const char* writableProxyId, const char* readOnlyId,
                      const char* readOnlyProxyId)
{
    using W = TICaptureObject<T, Info>;
    using R = TIConstCaptureObject<T, Info>;
    rows.push_back({writableId, name, writableId,
                    [](void* made, const char* n) { ExpectValueProxy<W, R, W>(made, n, true); }});
    // The id asked for is that of the proxy face, while the source is looked up by its plain
    // writable face, so here the two ids of the row differ.
    rows.push_back({writableProxyId, name, writableId, [](void* made, const char* n) {
                        ExpectValueProxy<TICaptureObjectProxy<R, W>, R, W>(made, n, true);
                    }});
    // The object asked is the writable one, yet its read-only proxy must not be castable to W.
    // Asking for the lesser face must not open a way to write.
    rows.push_back({readOnlyId, name, readOnlyId,
                    [](void* made, const char* n) { ExpectValueProxy<R, R, W>(made, n, false); }});
    rows.push_back({readOnlyProxyId, name, readOnlyId, [](void* made, const char* n) {
                        ExpectValueProxy<TIConstCaptureObjectProxy<R>, R, W>(made, n, false);
                    }});
}

// Every id the factory knows, with the object asked and what the proxy must show. The ids are
// written out: a stored or imported model names the faces by these texts.
[[nodiscard]] std::vector<STableRow> MakeTableRows()
{
    std::vector<STableRow> rows;
    // The order is writable, writable proxy, read-only, read-only proxy. All four are plain texts,
    // so a swapped pair compiles and shows up only when the rows are run.
    AddValueKindRows<double, Objects::IConstParamInfo>(
        rows, "param", "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}",
        "{A8AA2B66-EB69-4C72-9AC9-37369F16311C}", "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}",
        "{BAC12AE3-7DDA-424B-A108-5576161281A6}");
    AddValueKindRows<const char*, Objects::IConstStringInfo>(
        rows, "string", "{1D41C51D-D802-4836-BFC9-14D33EDE6974}",
        "{F1B8BEA2-6A67-4A55-8861-D6F8FC80CB85}", "{30196F3F-B5D5-4571-930A-83D3F0E32D16}",
        "{38FB6757-9CDB-44F1-AAF0-873477AE0819}");
    AddValueKindRows<const Math::IFunction&, Objects::IConstCurveInfo>(
        rows, "curve", "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}",
        "{7DA8231B-9D60-4743-AF67-5D5DF1D40180}", "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}",
        "{C4A61C8A-65F0-4933-8949-A12FDCE557FD}");
    AddValueKindRows<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>(
        rows, "surface", "{98B642F9-935C-4f63-94FD-66A23E6E11B2}",
        "{2492DF0E-0252-4F8E-9EBA-88F489CF775E}", "{72BCFC64-1048-4321-BA13-3A56808BD2F3}",
        "{91338A77-B291-40CF-8C1F-05E09722D0B5}");
    AddValueKindRows<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>(
        rows, "property", "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}",
        "{2224A92F-9E26-465A-910E-FEF1186B5FF1}", "{3DBC9638-F75F-40c4-866D-74377031ECC8}",
        "{EF6F657A-84DA-4B14-B207-16850C0956A4}");

    constexpr const char* kActionId = "{4C631B07-8FDD-4987-9124-736B79C0F3E0}";
    // An action hands out its description as a pointer, unlike the value faces, so it has a check
    // of its own instead of ExpectValueProxy.
    rows.push_back({kActionId, "action", kActionId, [](void* made, const char* n) {
                        auto* const proxy = static_cast<Objects::IConstAction*>(made);
                        EXPECT_NE(dynamic_cast<IProxyValueUpdate*>(proxy), nullptr);
                        EXPECT_STREQ(proxy->GetInfo()->GetName(), n);
                    }});
    constexpr const char* kInfoId = "{F72B56FD-F79E-4C90-9E81-D9C03EF13B48}";
    rows.push_back({kInfoId, "curve", kInfoId, [](void* made, const char* n) {
                        EXPECT_STREQ(static_cast<IConstObjectInfo*>(made)->GetName(), n);
                    }});
    constexpr const char* kValueChangedId = "{DC3A7CEB-F679-4717-9E05-43AA308C0208}";
    // There is no check of its own here. The loop still sees that the proxy exists, is not the
    // source and can be released; the event's behaviour has a separate test.
    rows.push_back({kValueChangedId, "string", kValueChangedId, [](void*, const char*) {}});
    constexpr const char* kSerializeId = "{953AB8FA-6848-432F-8E73-D4F694BF659F}";
    rows.push_back({kSerializeId, "serializable", kSerializeId, [](void*, const char*) {}});
    constexpr const char* kDeSerializeId = "{D1F0A0F3-3AD5-4A22-8010-78E0372FD076}";
    rows.push_back({kDeSerializeId, "serializable", kDeSerializeId, [](void*, const char*) {}});
    constexpr const char* kSerializableId = "{4D6801CB-A793-4C49-ABD4-A1DC158287FA}";
    // Asked of param and not of the serialization probe, so that a capture object is covered too.
    // The cast shows that the combined face can also be reached as its reading half.
    rows.push_back({kSerializableId, "param", kSerializableId, [](void* made, const char*) {
                        auto* const proxy = static_cast<Serialization::IValueSerializable*>(made);
                        EXPECT_NE(dynamic_cast<Serialization::IValueDeSerialize*>(proxy), nullptr);
                    }});
    return rows;
}

TEST_F(NamedObjectsMTProxyFactoryTest, EveryKnownIdGivesItsProxyReleasedWithTheSameId)
{
    const std::vector<STableRow> rows = MakeTableRows();
    // Five value kinds with four rows each make 20, and the action, description, event and three
    // serialization rows make it 26. A new row needs this number raised.
    ASSERT_EQ(rows.size(), 26u);
    proxyThread.Run([&] {
        for (const STableRow& row : rows)
        {
            SCOPED_TRACE(row.id);
            EXPECT_TRUE(factory.CanCreate(row.name, row.id));
            void* const made = Create(row.name, row.id);
            // A fatal failure leaves the lambda, so the rows after a null proxy are not run.
            ASSERT_NE(made, nullptr);
            EXPECT_NE(made, objects.GetObject(row.name)->GetInterface(row.sourceId))
                << "a proxy, never the source itself";
            // The check uses the proxy and has to come before the release on the next line, which
            // deletes it.
            row.expectProxy(made, row.name);
            EXPECT_TRUE(factory.DestroyObject(made, row.id));
        }
    });
}

TEST_F(NamedObjectsMTProxyFactoryTest, UnknownNameOrIdGivesNothing)
{
    // The label carries the trace because name or id may be null in these cases.
    const struct
    {
        const char* label;
        const char* name;
        const char* id;
    } kCases[] = {
        {"name not held", "missing", IdOf<Builder::Param>()},
        {"null name", nullptr, IdOf<Builder::Param>()},
        {"null id", "param", nullptr},
        {"id not in the table", "param", "{00000000-0000-0000-0000-000000000000}"},
        // The object answers this face itself, but the factory has no proxy for it.
        {"face without proxy", "param", IdOf<Core::ICapture>()},
        // Ids are compared byte for byte.
        {"id in other letter case", "param", "{0edf723e-2cf6-4a83-a57a-8bea35a7c866}"},
        {"empty id", "param", ""},
    };
    proxyThread.Run([&] {
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(c.label);
            EXPECT_EQ(Create(c.name, c.id), nullptr);
            // CanCreate has to agree with Create, so that a caller can rely on the question
            // without making a proxy first.
            EXPECT_FALSE(factory.CanCreate(c.name, c.id));
        }
    });
}

TEST_F(NamedObjectsMTProxyFactoryTest, ObjectWithoutTheSourceFaceGivesNothing)
{
    // Unlike the cases of the test above, each name is held and each id has a proxy in the
    // factory. Only the face missing from the object can be the reason for the refusal.
    const struct
    {
        const char* name;
        const char* id;
    } kCases[] = {
        // A read-only value never gets a writable proxy.
        {"constParam", IdOf<Builder::Param>()},
        {"constParam", "{A8AA2B66-EB69-4C72-9AC9-37369F16311C}"},
        {"constParam", IdOf<Serialization::IValueSerializable>()},
        {"param", IdOf<Builder::String>()},
        {"action", IdOf<IConstObjectInfo>()},
        {"action", IdOf<Core::IValueChangedEventProvider>()},
        {"serializable", IdOf<Objects::IConstAction>()},
    };
    proxyThread.Run([&] {
        for (const auto& c : kCases)
        {
            // Building the text needs names and ids that are not null, which holds for all of
            // these cases.
            SCOPED_TRACE(std::string(c.name) + " as " + c.id);
            EXPECT_EQ(Create(c.name, c.id), nullptr);
            EXPECT_FALSE(factory.CanCreate(c.name, c.id));
        }
        // The same faces of objects that answer them are served.
        Builder::ConstParam* const readOnly = CreateAs<Builder::ConstParam>("constParam");
        EXPECT_NE(readOnly, nullptr);
        // This line needs no guard after the non-fatal check: the factory accepts a null object
        // when the id is known.
        Destroy(readOnly);
    });
}

TEST_F(NamedObjectsMTProxyFactoryTest, DestroyDeletesOnlyThroughAKnownId)
{
    int deletions = 0;
    auto* const probe = new CDeletionProbe(deletions);
    // Converted to the face before it becomes void*, because the base is virtual and may lie at
    // another address than the probe. The id given later tells the factory to treat the pointer as
    // this face.
    void* const asSerialize = static_cast<Serialization::IValueSerialize*>(probe);
    // A refused call must leave the object alone, which is why the same pointer can be offered
    // again below until the right id deletes it.
    EXPECT_FALSE(factory.DestroyObject(asSerialize, "{00000000-0000-0000-0000-000000000000}"));
    EXPECT_FALSE(factory.DestroyObject(asSerialize, nullptr));
    EXPECT_EQ(deletions, 0);
    EXPECT_TRUE(factory.DestroyObject(asSerialize, IdOf<Serialization::IValueSerialize>()));
    EXPECT_EQ(deletions, 1);

    for (const STableRow& row : MakeTableRows())
    {
        SCOPED_TRACE(row.id);
        EXPECT_TRUE(factory.DestroyObject(nullptr, row.id)) << "a null object, a known id";
    }
    // With the loop above this shows that the id alone decides the answer for a null object: true
    // for a known one, false for an unknown one.
    EXPECT_FALSE(factory.DestroyObject(nullptr, "{00000000-0000-0000-0000-000000000000}"));
}

TEST_F(NamedObjectsMTProxyFactoryTest, NamesAreTheDictionarysNames)
{
    // The caller owns the iterator, so it is put into a unique_ptr at once.
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        factory.CreateNamesIterator());
    ASSERT_NE(names, nullptr);
    int count = 0;
    for (names->First(); !names->IsDone(); names->Next())
    {
        EXPECT_NE(objects.GetObject(names->GetCurrent()), nullptr);
        ++count;
    }
    // The fixture's constructor calls Add eight times, the read-only param and the serialization
    // probe included.
    EXPECT_EQ(count, 8);
}

TEST_F(NamedObjectsMTProxyFactoryTest, ValueProxyMirrorsAndWritesItsSourceAcrossThreads)
{
    CThreadRecorder changed;
    Builder::Param* const proxy = CreateListenedValue<Builder::Param>("param", changed);
    ASSERT_NE(proxy, nullptr);

    sourceThread.Run([&] { param.SetValue(0.75); });
    // This task is queued behind the notification that the change posted, so by its end the
    // listener has been called as well.
    proxyThread.Run([&] { EXPECT_EQ(proxy->GetValue(), 0.75); });
    // Fatal, because the next line reads the first recorded thread and needs one to be there.
    ASSERT_EQ(changed.count, 1);
    EXPECT_EQ(changed.threads[0], proxyThread.GetThreadId());

    proxyThread.Run([&] { proxy->SetValue(0.25); });
    // Read in a task on the source thread, which comes after whatever the write through the proxy
    // has put on that queue.
    sourceThread.Run([&] { EXPECT_EQ(param.GetValue(), 0.25); });
    // The proxy is released before the recorder goes out of scope, so it does not keep a listener
    // that no longer exists.
    proxyThread.Run([&] { Destroy(proxy); });
}

TEST_F(NamedObjectsMTProxyFactoryTest, ProxyFaceLetsTheCallerHoldAndBringUpdates)
{
    using ParamProxyFace = TICaptureObjectProxy<Builder::ConstParam, Builder::Param>;
    constexpr const char* kProxyFaceId = "{A8AA2B66-EB69-4C72-9AC9-37369F16311C}";
    ParamProxyFace* proxy = nullptr;
    CThreadRecorder changed;
    proxyThread.Run([&] {
        proxy = static_cast<ParamProxyFace*>(Create("param", kProxyFaceId));
        ASSERT_NE(proxy, nullptr);
        proxy->GetValueChangedEvent().AddListener(changed);
        // Switched off in the task that made the proxy, so no change can get through in between.
        proxy->SetUpdateEnabled(false);
    });
    // Asked again because the fatal assertion inside the lambda leaves only the lambda, not the
    // test.
    ASSERT_NE(proxy, nullptr);

    sourceThread.Run([&] { param.SetValue(0.5); });
    proxyThread.Run([&] {
        EXPECT_EQ(changed.count, 0) << "held while updates are off";
        proxy->SetUpdateEnabled(true);
        // Turned on first and then brought up to date by hand: the count goes from 0 to 1 and the
        // value held back, 0.5, becomes readable.
        proxy->Update();
        EXPECT_EQ(changed.count, 1);
        EXPECT_EQ(proxy->GetValue(), 0.5);
        EXPECT_TRUE(factory.DestroyObject(proxy, kProxyFaceId));
    });
}

TEST_F(NamedObjectsMTProxyFactoryTest, DescriptionReadAfterAChangeIsNewBeforeItsNotificationRuns)
{
    CThreadRecorder changed;
    IConstObjectInfo* const info = CreateListenedInfo("param", changed);
    ASSERT_NE(info, nullptr);

    std::string nameRead;
    // Starts at -1 so that the 0 expected below also proves that the held task has run.
    int notifiedBeforeRead = -1;
    // The read runs on the proxy's thread ahead of the notification the change posts there.
    const std::function<void()> release = HoldProxyThread([&] {
        notifiedBeforeRead = changed.count;
        // Copied into a string at once, as the text belongs to the description and is looked at
        // only later, on the test's thread.
        nameRead = info->GetName();
    });
    // This returns while the proxy thread is still held, so the change has to post its
    // notification without waiting for it to run.
    sourceThread.Run([&] { param.GetWritableInfo().SetName("renamed"); });
    release();
    // An empty task serves as a barrier: when it has run, so has everything queued before it, the
    // notification included.
    proxyThread.Run([] {});

    EXPECT_EQ(nameRead, "renamed");
    EXPECT_EQ(notifiedBeforeRead, 0);
    // The read does not swallow the change: listeners that keep the name still hear of it.
    ASSERT_EQ(changed.count, 1);
    EXPECT_EQ(changed.threads[0], proxyThread.GetThreadId());
    proxyThread.Run([&] { Destroy(info); });
}

TEST_F(NamedObjectsMTProxyFactoryTest, DescriptionChangesNotifyOnceOnTheProxyThread)
{
    CThreadRecorder changed;
    IConstObjectInfo* const info = CreateListenedInfo("string", changed);
    ASSERT_NE(info, nullptr);

    // With the loop held, all three changes arrive before the first notification can run, which
    // gives them the chance to be merged.
    const std::function<void()> release = HoldProxyThread();
    sourceThread.Run([&] {
        text.GetWritableInfo().SetName("first");
        text.GetWritableInfo().SetComment("second");
        text.GetWritableInfo().SetName("third");
    });
    release();
    proxyThread.Run([&] {
        EXPECT_STREQ(info->GetName(), "third");
        EXPECT_STREQ(info->GetComment(), "second");
    });
    // Three setter calls end in one notification, and the texts read above are the latest ones.
    // The value-changed event differs: there three changes give three calls.
    EXPECT_EQ(changed.count, 1);
    proxyThread.Run([&] { Destroy(info); });
}

TEST_F(NamedObjectsMTProxyFactoryTest, DescriptionInPullModeNotifiesOnTheChangingThread)
{
    IConstObjectInfo* info = nullptr;
    CThreadRecorder changed;
    proxyThread.Run([&] {
        // Null in place of the invoker selects this mode, so the helper Create, which passes one,
        // cannot be used.
        info = static_cast<IConstObjectInfo*>(
            factory.CreateObject("curve", IdOf<IConstObjectInfo>(), nullptr));
        ASSERT_NE(info, nullptr);
        info->GetChangedEvent().AddListener(changed);
    });
    ASSERT_NE(info, nullptr);

    sourceThread.Run([&] {
        curve.GetWritableInfo().SetName("pulled");
        // Checked inside the changing task itself: the listener has already run when the setter
        // returns, and no queue is involved.
        EXPECT_EQ(changed.count, 1);
    });
    // The count check above is not fatal, so at is used here: it throws on an empty record, where
    // an index would be undefined.
    EXPECT_EQ(changed.threads.at(0), sourceThread.GetThreadId());
    proxyThread.Run([&] {
        EXPECT_STREQ(info->GetName(), "pulled");
        Destroy(info);
    });
}

TEST_F(NamedObjectsMTProxyFactoryTest, DescriptionNotificationStillQueuedWhenTheProxyGoesNeverRuns)
{
    CThreadRecorder changed;
    IConstObjectInfo* const info = CreateListenedInfo("param", changed);
    ASSERT_NE(info, nullptr);

    // The proxy goes on its thread after the change has posted its notification there.
    const std::function<void()> release = HoldProxyThread([&] { Destroy(info); });
    sourceThread.Run([&] { param.GetWritableInfo().SetName("late"); });
    release();
    // Waits until the queue has passed the place of the notification. Without it the count could
    // be 0 merely because nothing had run yet.
    proxyThread.Run([] {});
    EXPECT_EQ(changed.count, 0);
}

TEST_F(NamedObjectsMTProxyFactoryTest, ValueChangedEventIsRepeatedOncePerChangeOnTheProxyThread)
{
    CThreadRecorder changed;
    Core::IValueChangedEventProvider* const events =
        CreateListenedValue<Core::IValueChangedEventProvider>("param", changed);
    ASSERT_NE(events, nullptr);

    sourceThread.Run([&] { param.SetValue(0.1); });
    proxyThread.Run([] {});
    EXPECT_EQ(changed.count, 1);

    const std::function<void()> release = HoldProxyThread();
    // Each value differs from the one before it, starting from 0.1, so each call is a real change.
    sourceThread.Run([&] {
        param.SetValue(0.2);
        param.SetValue(0.3);
        param.SetValue(0.4);
    });
    // The loop is still held here, so the count can be read from the test's thread without racing
    // the listener.
    EXPECT_EQ(changed.count, 1) << "nothing runs on the source's thread";
    release();
    proxyThread.Run([] {});
    // One call from the first change and three from the held ones. Nothing is merged, as a
    // listener may have to count changes.
    EXPECT_EQ(changed.count, 4);
    const std::thread::id proxyId = proxyThread.GetThreadId();
    for (const std::thread::id thread : changed.threads)
        EXPECT_EQ(thread, proxyId);
    proxyThread.Run([&] { Destroy(events); });
}

TEST_F(NamedObjectsMTProxyFactoryTest, SerializationRunsOnTheSourceThreadWithTheCallersHolder)
{
    const std::thread::id sourceId = sourceThread.GetThreadId();
    // The second pass shows that a false answer from the source reaches the caller and is not
    // replaced by the proxy.
    for (const bool result : {true, false})
    {
        SCOPED_TRACE(result);
        sourceThread.Run([&] { serializer.result = result; });
        proxyThread.Run([&] {
            auto* const writer = CreateAs<Serialization::IValueSerialize>("serializable");
            auto* const reader = CreateAs<Serialization::IValueDeSerialize>("serializable");
            auto* const both = CreateAs<Serialization::IValueSerializable>("serializable");
            ASSERT_NE(writer, nullptr);
            ASSERT_NE(reader, nullptr);
            ASSERT_NE(both, nullptr);

            Serialization::CDataBuffer written;
            EXPECT_EQ(writer->Serialize(written), result);
            double value = 0.0;
            // The buffer can be read as soon as the call returns, so the proxy must wait for the
            // source thread to finish writing.
            EXPECT_TRUE(written.ReadDouble(value));
            EXPECT_EQ(value, CNamedObjectsMTProxyFactorySerializableProbe::kWritten);

            Serialization::CDataBuffer source;
            ASSERT_TRUE(source.WriteDouble(0.125));
            EXPECT_EQ(reader->DeSerialize(source), result);
            // The same address means that the source worked on the caller's own buffer and not on
            // a copy. Reading the record here is in order because the call has already ended.
            EXPECT_EQ(serializer.readHolder, &source);

            // A fresh buffer, so that its address can be told from that of the first write.
            Serialization::CDataBuffer again;
            EXPECT_EQ(both->Serialize(again), result);
            EXPECT_EQ(serializer.writtenHolder, &again);
            EXPECT_EQ(both->DeSerialize(source), result);

            Destroy(writer);
            Destroy(reader);
            Destroy(both);
        });
        // The record is read in a task of the thread that wrote it, after the proxies are gone.
        sourceThread.Run([&] {
            EXPECT_EQ(serializer.serializeThread, sourceId);
            EXPECT_EQ(serializer.deSerializeThread, sourceId);
            EXPECT_EQ(serializer.read, 0.125);
        });
    }
}

} // namespace
} // namespace Mirren::DataModel::Testing
