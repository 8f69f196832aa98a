// The thread proxies of strings, curves, surfaces and custom properties between two real
// message-loop threads: what every kind shares (connection, posted updates, bursts, gestures,
// destruction, writes) and what copying a text or cloning an object adds.
#include "tests/Mirren/DataModel/CaptureProbes.h"
#include "tests/Mirren/DataModel/ThreadProxyProbes.h"

#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace Mirren::DataModel::Testing
{
namespace
{

// Each kind: the source class, its interfaces and description class, and values made from a
// number ("content") that can be read back from whatever the proxy hands out.
struct SStringKind
{
    using Source = Objects::CCaptureString;
    using Value = const char*;
    using ConstInterface = TIConstCaptureObject<Value, Objects::IConstStringInfo>;
    using Interface = TICaptureObject<Value, Objects::IConstStringInfo>;
    using CInfo = Objects::CStringInfo;
    using Made = std::string;
    static constexpr bool kIsEqualContentEqual = true;

    [[nodiscard]] static Made Make(int content) { return std::to_string(content); }
    [[nodiscard]] static Value View(const Made& made) { return made.c_str(); }
    [[nodiscard]] static int ContentOf(Value value) { return std::atoi(value); }
};

struct SCurveKind
{
    using Source = Objects::CCaptureCurve;
    using Value = const Math::IFunction&;
    using ConstInterface = TIConstCaptureObject<Value, Objects::IConstCurveInfo>;
    using Interface = TICaptureObject<Value, Objects::IConstCurveInfo>;
    using CInfo = Objects::CCurveInfo;
    using Made = Math::CConstantFunction;
    // Curves are compared by identity.
    static constexpr bool kIsEqualContentEqual = false;

    [[nodiscard]] static Made Make(int content) { return Made(content); }
    [[nodiscard]] static Value View(const Made& made) { return made; }
    [[nodiscard]] static int ContentOf(Value value)
    {
        return static_cast<int>(value.Evaluate(0.5));
    }
};

struct SSurfaceKind
{
    using Source = Objects::CCaptureSurface;
    using Value = const Math::IBinaryFunction&;
    using ConstInterface = TIConstCaptureObject<Value, Objects::IConstSurfaceInfo>;
    using Interface = TICaptureObject<Value, Objects::IConstSurfaceInfo>;
    using CInfo = Objects::CSurfaceInfo;
    using Made = Math::CConstantBinaryFunction;
    static constexpr bool kIsEqualContentEqual = false;

    [[nodiscard]] static Made Make(int content) { return Made(content); }
    [[nodiscard]] static Value View(const Made& made) { return made; }
    [[nodiscard]] static int ContentOf(Value value)
    {
        return static_cast<int>(value.Evaluate(0.5, 0.5));
    }
};

struct SCustomPropertyKind
{
    using Source = Objects::CCaptureCustomProperty;
    using Value = const Objects::IDynamicPropertyValue&;
    using ConstInterface = TIConstCaptureObject<Value, Objects::IConstCustomPropertyInfo>;
    using Interface = TICaptureObject<Value, Objects::IConstCustomPropertyInfo>;
    using CInfo = Objects::CCustomPropertyInfo;
    using Made = CPropertyProbe;
    static constexpr bool kIsEqualContentEqual = true;

    [[nodiscard]] static Made Make(int content) { return Made(counters, content); }
    [[nodiscard]] static Value View(const Made& made) { return made; }
    [[nodiscard]] static int ContentOf(Value value) { return GetProbeContent(value); }

    static inline SPropertyCounters counters;
};

template<typename K, bool kIsWritable>
struct TFlavour
{
    using Kind = K;
    using Proxy = std::conditional_t<
        kIsWritable,
        TCaptureObjectMTProxy<typename K::Interface, typename K::ConstInterface, typename K::CInfo>,
        TConstCaptureObjectMTProxy<typename K::ConstInterface, typename K::CInfo>>;
};

// What the proxy hands out, kept to be read later: the text pointer or the object's address.
template<typename V>
[[nodiscard]] auto KeepHandle(V value)
{
    if constexpr (std::is_reference_v<V>)
        return &value;
    else
        return value;
}

template<typename V, typename H>
[[nodiscard]] V ReadHandle(H handle)
{
    if constexpr (std::is_reference_v<V>)
        return *handle;
    else
        return handle;
}

template<typename V>
[[nodiscard]] const void* AddressOf(V value)
{
    return static_cast<const void*>(KeepHandle<V>(value));
}

// The kind's source, counting the reads of its value from any thread.
template<typename Source>
class TWatchedSource final : public Source
{
public:
    using Value = typename Source::Value;

    [[nodiscard]] Value GetValue() const override
    {
        ++reads;
        return Source::GetValue();
    }

    mutable std::atomic<int> reads{0};
};

constexpr int kInitial = 3;
constexpr const char* kSourceName = "Source";

template<typename Flavour>
class ThreadProxyKindsTest : public ::testing::Test
{
protected:
    using Kind = typename Flavour::Kind;
    using Proxy = typename Flavour::Proxy;
    using Value = typename Kind::Value;

    ThreadProxyKindsTest()
    {
        sourceThread.Run([&] {
            source.GetWritableInfo().SetName(kSourceName);
            SetSourceContent(kInitial);
        });
    }

    void MakeProxy()
    {
        proxyThread.Run([&] {
            proxy = std::make_unique<Proxy>(&source, &proxyThread.GetInvoker(),
                                            &sourceThread.GetInvoker());
            proxy->GetValueChangedEvent().AddListener(valueChanged);
            proxy->GetBeginCaptureEvent().AddListener(beginCapture);
            proxy->GetEndCaptureEvent().AddListener(endCapture);
        });
    }

    // Source thread.
    void SetSourceContent(int content)
    {
        const typename Kind::Made made = Kind::Make(content);
        source.SetValue(Kind::View(made));
    }

    // Holds the proxy's thread until the returned function is called, so that whatever the
    // source does meanwhile is seen there at once, in one run of its queue.
    [[nodiscard]] std::function<void()> HoldProxyThread()
    {
        auto gate = std::make_shared<std::promise<void>>();
        std::shared_future<void> opened = gate->get_future().share();
        auto blocked = std::make_shared<std::promise<void>>();
        std::future<void> isBlocked = blocked->get_future();
        proxyThread.Post([opened, blocked] {
            blocked->set_value();
            static_cast<void>(opened.wait_for(kWaitTimeout));
        });
        EXPECT_EQ(isBlocked.wait_for(kWaitTimeout), std::future_status::ready);
        return [gate] { gate->set_value(); };
    }

    ~ThreadProxyKindsTest() override
    {
        proxyThread.Run([&] { proxy.reset(); });
    }

    CLoop sourceThread;
    CLoop proxyThread;
    TWatchedSource<typename Kind::Source> source;
    std::unique_ptr<Proxy> proxy;
    CThreadRecorder valueChanged;
    CThreadRecorder beginCapture;
    CThreadRecorder endCapture;
};

using AllFlavours =
    ::testing::Types<TFlavour<SStringKind, false>, TFlavour<SStringKind, true>,
                     TFlavour<SCurveKind, false>, TFlavour<SCurveKind, true>,
                     TFlavour<SSurfaceKind, false>, TFlavour<SSurfaceKind, true>,
                     TFlavour<SCustomPropertyKind, false>, TFlavour<SCustomPropertyKind, true>>;
TYPED_TEST_SUITE(ThreadProxyKindsTest, AllFlavours);

TYPED_TEST(ThreadProxyKindsTest, ConnectsAndMirrorsWithItsOwnCopyOfTheValue)
{
    using Kind = typename TestFixture::Kind;
    using Value = typename TestFixture::Value;
    std::string sourceText;
    const void* sourceAddress = nullptr;
    this->sourceThread.Run([&] {
        sourceText = TakeText(this->source.GetValueAsText());
        sourceAddress = AddressOf<Value>(this->source.GetValue());
    });
    this->MakeProxy();

    this->proxyThread.Run([&] {
        EXPECT_EQ(Kind::ContentOf(this->proxy->GetValue()), kInitial);
        EXPECT_STREQ(this->proxy->GetInfo().GetName(), kSourceName);
        EXPECT_EQ(TakeText(this->proxy->GetValueAsText()), sourceText);
        EXPECT_FALSE(this->proxy->IsCaptured());
        EXPECT_NE(AddressOf<Value>(this->proxy->GetValue()), sourceAddress);
    });
    EXPECT_EQ(this->valueChanged.count, 0);
}

TYPED_TEST(ThreadProxyKindsTest, SourceChangeReachesClientsThroughThePostedUpdateOnly)
{
    using Kind = typename TestFixture::Kind;
    this->MakeProxy();
    int seen = 0;
    this->valueChanged.onRun = [&] { seen = Kind::ContentOf(this->proxy->GetValue()); };

    this->sourceThread.Run([&] { this->SetSourceContent(5); });
    this->proxyThread.Run([] {});

    EXPECT_EQ(this->valueChanged.count, 1);
    EXPECT_EQ(seen, 5);
    ASSERT_EQ(this->valueChanged.threads.size(), 1u);
    EXPECT_EQ(this->valueChanged.threads[0], this->proxyThread.GetThreadId());
}

TYPED_TEST(ThreadProxyKindsTest, ProxyOnTheSourceThreadNotifiesFromTheQueueNotFromTheChange)
{
    using Kind = typename TestFixture::Kind;
    using Proxy = typename TestFixture::Proxy;
    std::unique_ptr<Proxy> local;
    CThreadRecorder heard;
    System::IThreadInvoker& invoker = this->sourceThread.GetInvoker();
    this->sourceThread.Run([&] {
        local = std::make_unique<Proxy>(&this->source, &invoker, &invoker);
        local->GetValueChangedEvent().AddListener(heard);
        this->SetSourceContent(6);
        EXPECT_EQ(heard.count, 0);
    });
    this->sourceThread.Run([&] {
        EXPECT_EQ(heard.count, 1);
        EXPECT_EQ(Kind::ContentOf(local->GetValue()), 6);
        local.reset();
    });
}

TYPED_TEST(ThreadProxyKindsTest, BurstOfChangesGivesOneNotificationAndOneCopy)
{
    using Kind = typename TestFixture::Kind;
    this->MakeProxy();
    int seen = 0;
    this->valueChanged.onRun = [&] { seen = Kind::ContentOf(this->proxy->GetValue()); };
    const int readsBefore = this->source.reads.load();

    const std::function<void()> release = this->HoldProxyThread();
    this->sourceThread.Run([&] {
        for (int content = 11; content <= 20; ++content)
            this->SetSourceContent(content);
    });
    release();
    this->proxyThread.Run([&] { EXPECT_EQ(Kind::ContentOf(this->proxy->GetValue()), 20); });

    EXPECT_EQ(this->valueChanged.count, 1);
    EXPECT_EQ(seen, 20);
    EXPECT_EQ(this->source.reads.load() - readsBefore, 1);
}

TYPED_TEST(ThreadProxyKindsTest, ValueHandedOutOutlivesTheSourcesChanges)
{
    using Kind = typename TestFixture::Kind;
    using Value = typename TestFixture::Value;
    this->MakeProxy();
    decltype(KeepHandle<Value>(this->proxy->GetValue())) handle{};
    this->proxyThread.Run([&] { handle = KeepHandle<Value>(this->proxy->GetValue()); });

    // The source drops the objects it held; the proxy's copy is its own until it fetches again.
    this->sourceThread.Run([&] {
        this->SetSourceContent(8);
        this->SetSourceContent(9);
    });
    this->proxyThread.Run([&] {
        EXPECT_EQ(Kind::ContentOf(ReadHandle<Value>(handle)), kInitial);
        EXPECT_EQ(Kind::ContentOf(this->proxy->GetValue()), 9);
    });
}

TYPED_TEST(ThreadProxyKindsTest, SourceGesturesAreMirroredOnTheProxyThread)
{
    this->MakeProxy();
    this->sourceThread.Run([&] { this->source.BeginCapture(); });
    this->proxyThread.Run([&] { EXPECT_TRUE(this->proxy->IsCaptured()); });
    this->sourceThread.Run([&] { this->source.EndCapture(); });
    this->proxyThread.Run([&] { EXPECT_FALSE(this->proxy->IsCaptured()); });

    EXPECT_EQ(this->beginCapture.count, 1);
    EXPECT_EQ(this->endCapture.count, 1);
    const std::thread::id proxyId = this->proxyThread.GetThreadId();
    EXPECT_EQ(this->beginCapture.threads.at(0), proxyId);
    EXPECT_EQ(this->endCapture.threads.at(0), proxyId);
}

TYPED_TEST(ThreadProxyKindsTest, BuiltDuringAGestureHasFiredBeginCapture)
{
    this->sourceThread.Run([&] { this->source.BeginCapture(); });
    this->MakeProxy();
    // The proxy fired begin-capture before the fixture's listener was added.
    this->proxyThread.Run([&] { EXPECT_TRUE(this->proxy->IsCaptured()); });
    this->sourceThread.Run([&] { this->source.EndCapture(); });
    this->proxyThread.Run([&] { EXPECT_FALSE(this->proxy->IsCaptured()); });
    EXPECT_EQ(this->endCapture.count, 1);
}

TYPED_TEST(ThreadProxyKindsTest, DescriptionChangesArriveOnceOnTheProxyThread)
{
    this->MakeProxy();
    CThreadRecorder infoChanged;
    std::string nameSeen;
    infoChanged.onRun = [&] { nameSeen = this->proxy->GetInfo().GetName(); };
    this->proxyThread.Run(
        [&] { this->proxy->GetInfo().GetChangedEvent().AddListener(infoChanged); });

    const std::function<void()> release = this->HoldProxyThread();
    this->sourceThread.Run([&] {
        this->source.GetWritableInfo().SetName("Renamed");
        this->source.GetWritableInfo().SetComment("Commented");
    });
    release();
    this->proxyThread.Run([&] {
        this->proxy->GetInfo().GetChangedEvent().RemoveListener(infoChanged);
        EXPECT_STREQ(this->proxy->GetInfo().GetComment(), "Commented");
    });

    EXPECT_EQ(infoChanged.count, 1);
    EXPECT_EQ(nameSeen, "Renamed");
    EXPECT_EQ(infoChanged.threads.at(0), this->proxyThread.GetThreadId());
}

TYPED_TEST(ThreadProxyKindsTest, UpdatesStillQueuedWhenTheProxyGoesNeverRun)
{
    this->MakeProxy();
    const std::function<void()> release = this->HoldProxyThread();
    // Queued behind the held command: an update and a gesture notice.
    this->sourceThread.Run([&] {
        this->SetSourceContent(4);
        this->source.BeginCapture();
    });
    this->proxy.reset();
    release();
    this->proxyThread.Run([] {});

    EXPECT_EQ(this->valueChanged.count, 0);
    EXPECT_EQ(this->beginCapture.count, 0);
}

// The write path, for the writable proxies only.
template<typename Flavour>
class ThreadProxyKindsWriteTest : public ThreadProxyKindsTest<Flavour>
{
};

using WritableFlavours =
    ::testing::Types<TFlavour<SStringKind, true>, TFlavour<SCurveKind, true>,
                     TFlavour<SSurfaceKind, true>, TFlavour<SCustomPropertyKind, true>>;
TYPED_TEST_SUITE(ThreadProxyKindsWriteTest, WritableFlavours);

TYPED_TEST(ThreadProxyKindsWriteTest, WriteReachesTheSourceAndTheProxyKeepsItsOwnCopy)
{
    using Kind = typename TestFixture::Kind;
    using Value = typename TestFixture::Value;
    struct Case
    {
        const char* name;
        int content;
        int localNotifications;
    };
    // An equal content in a distinct object is a change for the kinds compared by identity.
    const Case cases[] = {
        {"another value", 7, 1},
        {"an equal content in another object", 7, Kind::kIsEqualContentEqual ? 0 : 1},
    };
    this->MakeProxy();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        const typename Kind::Made written = Kind::Make(test.content);
        const void* sourceAddress = nullptr;
        this->proxyThread.Run([&] {
            const int countBefore = this->valueChanged.count;
            this->proxy->SetValue(Kind::View(written));
            EXPECT_EQ(this->valueChanged.count - countBefore, test.localNotifications);
            EXPECT_EQ(Kind::ContentOf(this->proxy->GetValue()), test.content);
            EXPECT_NE(AddressOf<Value>(this->proxy->GetValue()),
                      AddressOf<Value>(Kind::View(written)));
        });
        this->sourceThread.Run([&] {
            EXPECT_EQ(Kind::ContentOf(this->source.Kind::Source::GetValue()), test.content);
            sourceAddress = AddressOf<Value>(this->source.Kind::Source::GetValue());
        });
        this->proxyThread.Run(
            [&] { EXPECT_NE(AddressOf<Value>(this->proxy->GetValue()), sourceAddress); });
    }
}

TYPED_TEST(ThreadProxyKindsWriteTest, WriteThatChangesTheSourceLeavesOneNotificationForUpdate)
{
    using Kind = typename TestFixture::Kind;
    this->MakeProxy();
    this->proxyThread.Run([&] {
        const typename Kind::Made written = Kind::Make(7);
        this->proxy->SetValue(Kind::View(written));
        EXPECT_EQ(this->valueChanged.count, 1);
        this->proxy->Update();
        EXPECT_EQ(this->valueChanged.count, 2);
        this->proxy->Update();
        EXPECT_EQ(this->valueChanged.count, 2);
    });
}

TYPED_TEST(ThreadProxyKindsWriteTest, WritingWhatTheProxyShowsReachesTheSourceAndFiresNothingHere)
{
    using Kind = typename TestFixture::Kind;
    this->MakeProxy();
    CThreadRecorder sets;
    this->sourceThread.Run([&] { this->source.GetSetEvent().AddListener(sets); });
    this->proxyThread.Run([&] {
        this->proxy->SetValue(this->proxy->GetValue());
        EXPECT_EQ(this->valueChanged.count, 0);
        EXPECT_EQ(Kind::ContentOf(this->proxy->GetValue()), kInitial);
    });
    this->sourceThread.Run([&] {
        this->source.GetSetEvent().RemoveListener(sets);
        EXPECT_EQ(Kind::ContentOf(this->source.Kind::Source::GetValue()), kInitial);
    });
    EXPECT_EQ(sets.count, 1);
}

TYPED_TEST(ThreadProxyKindsWriteTest, ProxyGesturesReachTheSourceAndNotifyOnce)
{
    this->MakeProxy();
    this->proxyThread.Run([&] {
        this->proxy->BeginCapture();
        this->proxy->BeginCapture();
        EXPECT_TRUE(this->proxy->IsCaptured());
    });
    this->sourceThread.Run([&] { EXPECT_TRUE(this->source.IsCaptured()); });
    this->proxyThread.Run([&] {
        this->proxy->EndCapture();
        this->proxy->EndCapture();
        EXPECT_FALSE(this->proxy->IsCaptured());
    });
    this->sourceThread.Run([&] { EXPECT_FALSE(this->source.IsCaptured()); });
    this->proxyThread.Run([] {});
    EXPECT_EQ(this->beginCapture.count, 1);
    EXPECT_EQ(this->endCapture.count, 1);
}

// A string that stores its texts in capitals: what it holds differs from what was written.
class CCapitalsString final : public Objects::CCaptureString
{
protected:
    void StoreValue(const char* text) override
    {
        std::string capitals = text != nullptr ? text : "";
        for (char& c : capitals)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        Objects::CCaptureString::StoreValue(capitals.c_str());
    }
};

using StringProxy = TFlavour<SStringKind, true>::Proxy;

class ThreadProxyStringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sourceThread.Run([&] { source.SetValue("start"); });
        proxyThread.Run([&] {
            proxy = std::make_unique<StringProxy>(&source, &proxyThread.GetInvoker(),
                                                  &sourceThread.GetInvoker());
            proxy->GetValueChangedEvent().AddListener(valueChanged);
        });
    }

    void TearDown() override
    {
        proxyThread.Run([&] { proxy.reset(); });
    }

    CLoop sourceThread;
    CLoop proxyThread;
    CCapitalsString source;
    std::unique_ptr<StringProxy> proxy;
    CThreadRecorder valueChanged;
};

TEST_F(ThreadProxyStringTest, WriteShowsTheTextAsTheSourceStoredIt)
{
    proxyThread.Run([&] {
        EXPECT_STREQ(proxy->GetValue(), "START");
        proxy->SetValue("mixed Case");
        EXPECT_EQ(valueChanged.count, 1);
        EXPECT_STREQ(proxy->GetValue(), "MIXED CASE");
        EXPECT_EQ(TakeText(proxy->GetValueAsText()), "MIXED CASE");
        // What the source would store anyway is no change.
        proxy->SetValue("mixed case");
        EXPECT_EQ(valueChanged.count, 1);
    });
    sourceThread.Run([&] { EXPECT_STREQ(source.GetValue(), "MIXED CASE"); });
}

TEST_F(ThreadProxyStringTest, TextWriteComesBackThroughTheSource)
{
    proxyThread.Run([&] {
        proxy->SetValueFromText("typed");
        EXPECT_EQ(valueChanged.count, 0);
    });
    proxyThread.Run([] {});
    EXPECT_EQ(valueChanged.count, 1);
    proxyThread.Run([&] {
        EXPECT_STREQ(proxy->GetValue(), "TYPED");
        EXPECT_EQ(TakeText(proxy->GetValueAsText()), "TYPED");
    });
}

} // namespace
} // namespace Mirren::DataModel::Testing
