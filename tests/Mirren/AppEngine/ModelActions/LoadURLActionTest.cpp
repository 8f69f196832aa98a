// LoadURL read from model files and run against a scripted loopback server: what reaches the
// model and in which order, the bodies, and the runs (cancelled, restarted, unbound, on a busy
// model thread, not threaded). The model's thread is the test's own, running a queue of posts.
#include "Mirren/AppEngine/ModelActions/LoadURLAction.h"

#include "tests/Mirren/AppEngine/ModelActions/LoadURLTestServer.h"
#include "tests/Mirren/AppEngine/ModelActions/ModelActionsTestSupport.h"
#include "tests/Mirren/AppEngine/ModelFactoryTestSupport.h"
#include "tests/Mirren/DataModel/FunctionCommand.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Mirren::AppEngine::ModelActions::Testing
{
namespace
{

using DataModel::Testing::CFunctionCommand;
using Texts = std::vector<std::string>;

// Every change of the model's download objects, as "<id>=<value>", in order.
class CChangeJournal
{
public:
    // Subscribes to the six objects in the model just built. The recording lambdas hold this, so
    // the journal must stay at its address from here on, and they read the object when the event
    // fires, so an entry holds the value at that moment.
    void Watch(CActionModel& model)
    {
        for (const char* id : {"status", "progress", "max_progress"})
        {
            auto* const param = model.Find<DataModel::ParamObject>(id);
            ASSERT_NE(param, nullptr) << id;
            Listen(*param,
                   [this, param, id]
                   {
                       // Default stream formatting writes whole numbers without a decimal point up
                       // to six digits, so 200 gives "status=200" and 200000 gives "200000". From
                       // 1000000 on it would give "1e+06", which would no longer match
                       // std::to_string in the tests.
                       std::ostringstream text;
                       text << id << "=" << param->GetValue();
                       entries.push_back(text.str());
                   });
        }
        for (const char* id : {"headers", "body", "final_url"})
        {
            auto* const string = model.Find<DataModel::StringObject>(id);
            ASSERT_NE(string, nullptr) << id;
            Listen(*string, [this, string, id]
                   { entries.push_back(std::string(id) + "=" + string->GetValue()); });
        }
    }

    // The entries of one object, in order.
    [[nodiscard]] Texts Of(const std::string& id) const
    {
        // The prefix includes the equals sign and is matched at the start of the entry, so
        // "progress" does not pick up "max_progress=5". For "status=200" seven characters are
        // compared and "200" is kept.
        Texts found;
        for (const std::string& entry : entries)
            if (entry.compare(0, id.size() + 1, id + "=") == 0)
                found.push_back(entry.substr(id.size() + 1));
        return found;
    }

    // Public so that a test can check the order across objects, or clear what an earlier run left
    // before starting the next one.
    Texts entries;

private:
    void Listen(Core::IValueChangedEventProvider& value, std::function<void()> record)
    {
        // The event is handed a reference to the command, so each command lives on the heap:
        // growth of the vector moves the pointers, not the commands.
        listeners.push_back(std::make_unique<CFunctionCommand>(std::move(record)));
        value.GetValueChangedEvent().AddListener(*listeners.back());
    }

    std::vector<std::unique_ptr<CFunctionCommand>> listeners;
};

// Members are destroyed in reverse order, so the model goes first, while the queue it posts to,
// the temporary folder and the journal its listeners write to still exist. Keep the model declared
// after those three.
class LoadURLActionTest : public ::testing::Test
{
protected:
    // The download's objects and the action "load" with every object and the given attributes;
    // the timer "stop" is its cancel event.
    [[nodiscard]] std::string Model(const std::string& attributes) const
    {
        // The extra attributes land at the end of the ACTION element, after those that bind the
        // objects. The status starts at -1, a value none of the tests expects from a run, and the
        // progress ranges reach far beyond the largest body used here, 200000 bytes.
        return WriteModelFile(
            temp, "  <STRING id=\"url\"/>\n  <STRING id=\"body\"/>\n  <STRING id=\"headers\"/>\n"
                  "  <STRING id=\"final_url\"/>\n  <STRING id=\"file\"/>\n"
                  "  <PARAM id=\"status\" min=\"-1\" max=\"1000\" default=\"-1\"/>\n"
                  "  <PARAM id=\"progress\" min=\"0\" max=\"1e12\"/>\n"
                  "  <PARAM id=\"max_progress\" min=\"0\" max=\"1e12\"/>\n"
                  "  <TIMER id=\"stop\"/>\n"
                  "  <ACTION id=\"load\" type=\"LoadURL\" url_string_id=\"url\" "
                  "response_body_string_id=\"body\" response_headers_string_id=\"headers\" "
                  "response_status_param_id=\"status\" response_url_string_id=\"final_url\" "
                  "response_file_path_id=\"file\" progress_param_id=\"progress\" "
                  "max_progress_param_id=\"max_progress\" cancel_event_id=\"stop.elapsed\" " +
                      attributes + "/>\n");
    }

    // Builds the model over the queue and starts watching it.
    void Build(const std::string& attributes = "")
    {
        // Replaces the model of an earlier case, which leaves the old action pointer invalid, so
        // action is looked up again below. The queue is shared by all models of a test and its
        // post count goes on from case to case.
        model = std::make_unique<CActionModel>(Model(attributes), &queue);
        ASSERT_TRUE(model->isParsed);
        ASSERT_EQ(model->Messages(), Texts{});
        action = model->Find<DataModel::Objects::IConstAction>("load");
        ASSERT_NE(action, nullptr);
        // Watching starts last, so nothing that changed while the file was parsed appears among
        // the entries.
        journal.Watch(*model);
    }

    void Load(const std::string& url)
    {
        model->SetString("url", url);
        // Taken after the URL is set and before the run starts. The worker may post as soon as it
        // runs, and a count read later could already include its first posts.
        postsBefore = queue.GetPostCount();
        model->Run("load");
    }

    // Waits until the worker has posted count publications (its completion included) while the
    // model's thread stays busy, then runs them.
    void RunPosts(int count)
    {
        // The queue counts all posts since it was made, so the baseline from Load is added.
        // Nothing runs until the wait is over, which is what keeps the model's thread busy from
        // the worker's point of view.
        ASSERT_TRUE(queue.WaitForPosts(postsBefore + count));
        queue.RunAll();
    }

    // Runs posts as they come until the action's last run has ended.
    void Finish()
    {
        // The count must be read before the queue is run. A post that slips in between makes the
        // next wait return at once: with seen at 2 and a third post, WaitForPosts(3) is already
        // met. Read afterwards, an arrival could be counted as seen without having been run, and
        // the wait might then be for a post that never comes.
        int seen = queue.GetPostCount();
        queue.RunAll();
        while (action->IsExecuting())
        {
            ASSERT_TRUE(queue.WaitForPosts(seen + 1));
            seen = queue.GetPostCount();
            queue.RunAll();
        }
    }

    // The tests expect the response strings to be captured while a run is under way and released
    // once it has ended, whether it completed, was cancelled or was refused.
    [[nodiscard]] bool IsCaptured(const std::string& id)
    {
        return model->Find<DataModel::StringObject>(id)->IsCaptured();
    }

    CChangeJournal journal;
    CTempFolder temp;
    CPostedQueue queue;
    std::unique_ptr<CActionModel> model;
    // Not owned; it points into the current model and is valid only as long as that model's
    // objects are. Finish relies on it, so a test that builds its own model must set it.
    DataModel::Objects::IConstAction* action = nullptr;
    int postsBefore = 0;
};

TEST_F(LoadURLActionTest, StatusHeadersBodyAndProgressArriveInOrder)
{
    CLoadURLTestServer server(
        [](const httplib::Request&, httplib::Response& response)
        {
            response.set_header("X-Tag", "t");
            response.set_content("hello", "text/plain");
        });
    Build();
    Load(server.Url("/hello"));
    // The status, one update and the completion: the model's thread was busy throughout.
    RunPosts(3);
    EXPECT_FALSE(action->IsExecuting());
    EXPECT_EQ(queue.GetPostCount(), postsBefore + 3);

    // Exactly six entries, so a repeated update or an extra status would fail here even if the
    // order were right.
    ASSERT_EQ(journal.entries.size(), 6u);
    EXPECT_EQ(journal.entries[0], "status=200");
    EXPECT_EQ(journal.entries[1].substr(0, 8), "headers=");
    // Headers are published as "name=value" lines ending in CRLF. The server adds headers of its
    // own, so the test looks for its one line instead of comparing the whole text.
    EXPECT_NE(journal.entries[1].find("X-Tag=t\r\n"), std::string::npos);
    EXPECT_EQ(journal.entries[2], "body=hello");
    // The maximum is the announced length of "hello", 5, and it is expected before the progress
    // that is measured against it.
    EXPECT_EQ(journal.entries[3], "max_progress=5");
    EXPECT_EQ(journal.entries[4], "progress=5");
    EXPECT_EQ(journal.entries[5], "final_url=" + server.Url("/hello"));
    EXPECT_FALSE(IsCaptured("body"));
}

TEST_F(LoadURLActionTest, ResponsesErrorsAndRedirectionsAsTheSkinAsks)
{
    // Declared before the server because the handler holds a reference to it and may use it until
    // the server has stopped.
    const CRefusingPort refusing;
    CLoadURLTestServer server(
        [&refusing](const httplib::Request& request, httplib::Response& response)
        {
            if (request.path == "/moved")
                response.set_redirect("/here");
            else if (request.path == "/astray")
                response.set_redirect(refusing.Url("/nowhere"));
            else if (request.path == "/missing")
                response.status = 404;
            // Reached for every path, so the redirections and the 404 carry a body too. The 404 is
            // still a response: its own status is published, not 1.
            response.set_content("text of " + request.path, "text/plain");
        });
    const std::string origin = "127.0.0.1:" + std::to_string(server.Port());
    const struct
    {
        std::string url;
        const char* attributes;
        // The complete sequence of status values for the run, so a redirection that is followed
        // must not show its 302 first.
        Texts status;
        std::string finalUrl;
    } kCases[] = {
        {origin + "/plain", "", {"200"}, "http://" + origin + "/plain"},
        {"http://" + origin + "/missing", "", {"404"}, "http://" + origin + "/missing"},
        {"http://" + origin + "/moved", "", {"200"}, "http://" + origin + "/here"},
        {"http://" + origin + "/moved",
         "follow_redirects=\"false\"",
         {"302"},
         "http://" + origin + "/moved"},
        // A redirection that leads to no response: the requested URL stays.
        {"http://" + origin + "/astray", "", {"1"}, "http://" + origin + "/astray"},
        {"/x?next=http://" + origin + "/", "", {"1"}, "/x?next=http://" + origin + "/"},
        {"HTTP://" + origin + "/plain", "", {"1"}, "HTTP://" + origin + "/plain"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.url + " " + c.attributes);
        // Assigning a fresh journal empties it in place. The member keeps its address, and Build
        // then subscribes it to the new model.
        journal = CChangeJournal();
        Build(c.attributes);
        Load(c.url);
        Finish();
        EXPECT_EQ(journal.Of("status"), c.status);
        EXPECT_EQ(journal.Of("final_url"), Texts{c.finalUrl});
        // With following turned off, the redirecting response is itself the result, so its
        // Location header must reach the model.
        if (c.status == Texts{"302"})
        {
            ASSERT_EQ(journal.Of("headers").size(), 1u);
            EXPECT_NE(journal.Of("headers")[0].find("Location=/here\r\n"), std::string::npos);
        }
    }
}

TEST_F(LoadURLActionTest, TheStatusKeepsThePreviousRunsValueUntilTheResponse)
{
    CLoadURLTestServer server([](const httplib::Request& request, httplib::Response& response)
                              { response.status = request.path == "/missing" ? 404 : 200; });
    Build();
    Load(server.Url("/missing"));
    Finish();
    Load(server.Url("/found"));
    // Load has not run the queue, so even if the worker has already posted the new status, the
    // model still shows 404. The check does not depend on the server's speed.
    EXPECT_EQ(model->Find<DataModel::ParamObject>("status")->GetValue(), 404.0);
    Finish();
    // Two entries and no more: the second run does not reset the status when it starts.
    EXPECT_EQ(journal.Of("status"), (Texts{"404", "200"}));
}

TEST_F(LoadURLActionTest, BodiesReachTheStringAsTextAndTheFileAsBytes)
{
    // The byte strings need explicit lengths because of what they contain: "ok", two bytes that
    // are not valid UTF-8 and "!" make 5, and "text", a NUL and "tail" make 9. As text, each
    // invalid byte becomes U+FFFD and the NUL ends the string; the file must hold all the bytes
    // unchanged.
    const struct
    {
        std::string bytes;
        std::string text;
    } kCases[] = {
        {std::string("ok\xff\xfe!", 5), "ok\xEF\xBF\xBD\xEF\xBF\xBD!"},
        {std::string("text\0tail", 9), "text"},
        {"", ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        CLoadURLTestServer server([&](const httplib::Request&, httplib::Response& response)
                                  { response.set_content(c.bytes, "application/octet-stream"); });
        journal = CChangeJournal();
        Build();
        // Set after Build, since every new model starts with an empty path. All cases use the same
        // file, so the empty body comes after a run that left nine bytes there.
        model->SetString("file", temp / "saved.bin");
        Load(server.Url("/"));
        Finish();
        EXPECT_EQ(model->GetString("body"), c.text);
        EXPECT_EQ(ReadWholeFile(temp / "saved.bin"), c.bytes);
    }
}

// Sends "first", then further blocks only once the test lets it.
class CStallingServer
{
public:
    CStallingServer()
        : server(
              [this](const httplib::Request&, httplib::Response& response)
              {
                  response.set_chunked_content_provider(
                      "text/plain",
                      [this](size_t offset, httplib::DataSink& sink)
                      {
                          // The first call has offset 0 and sends five bytes; the next has offset
                          // 5 and waits. Once resumed, the future stays ready, so "more" is sent
                          // again and again without an end, and a run against this server has to
                          // be cancelled.
                          if (offset == 0)
                              return sink.write("first", 5);
                          resumed.wait();
                          return sink.write("more", 4);
                      });
              })
    {
    }
    // Runs before the members are destroyed, so a handler still waiting on the future is released
    // before the server is stopped. Without it, stopping could wait for that handler forever.
    ~CStallingServer() { Resume(); }

    void Resume()
    {
        // A second set_value on a promise throws, and a test that calls Resume is followed by the
        // destructor's call. The flag is a plain bool because just the test's thread uses it.
        if (!isResumed)
            resume.set_value();
        isResumed = true;
    }

    std::promise<void> resume;
    // Initialised from the promise, so it must be declared after it, and both before the server,
    // whose handler waits on this future.
    std::shared_future<void> resumed{resume.get_future().share()};
    bool isResumed = false;
    // Declared last: stopped before the promise goes.
    CLoadURLTestServer server;
};

TEST_F(LoadURLActionTest, CancellingDuringTheBodyPublishesStatusOneAfterTheResponsesOwn)
{
    CStallingServer stalling;
    Build();
    Load(stalling.server.Url("/"));
    // The status and the first update. The server is now holding the rest back, so the body is
    // exactly "first" when the cancel comes.
    RunPosts(2);
    EXPECT_EQ(journal.Of("body"), Texts{"first"});
    // Fires the "stop" timer, the action's cancel event. The server is resumed only afterwards, so
    // the cancellation is in place before any further bytes are sent.
    model->timers.TickAll();
    stalling.Resume();
    Finish();
    EXPECT_EQ(journal.Of("status"), (Texts{"200", "1"}));
    EXPECT_FALSE(IsCaptured("body"));
}

TEST_F(LoadURLActionTest, ASecondExecuteEndsTheFirstRunAndOnlyTheSecondPublishes)
{
    // An endless body: the first run goes on until it is cancelled.
    CLoadURLTestServer endless(AnswerEndlessBody);
    CLoadURLTestServer second(
        [](const httplib::Request&, httplib::Response& response)
        {
            response.status = 203;
            response.set_content("second", "text/plain");
        });
    Build();
    Load(endless.Url("/"));
    RunPosts(2);
    ASSERT_EQ(journal.Of("status"), Texts{"200"});
    // Drops what the first run published properly, so anything found later that is not the second
    // run's is a late publication that got through.
    journal.entries.clear();
    // The first run's late publications are queued behind this Execute.
    Load(second.Url("/"));
    EXPECT_TRUE(action->IsExecuting());
    // The end of the first run must not leave the string released while the second one is using
    // it.
    EXPECT_TRUE(IsCaptured("body"));
    Finish();
    EXPECT_FALSE(action->IsExecuting());
    EXPECT_EQ(journal.Of("status"), Texts{"203"});
    EXPECT_EQ(journal.Of("body"), Texts{"second"});
    EXPECT_EQ(journal.Of("final_url"), Texts{second.Url("/")});
    EXPECT_FALSE(IsCaptured("body"));
}

TEST_F(LoadURLActionTest, UnbindDuringARunWaitsForItAndDropsItsPublications)
{
    CLoadURLTestServer endless(AnswerEndlessBody);
    Build();
    Load(endless.Url("/"));
    // Waits without running, so the status and an update are still queued when the model is
    // cleared.
    ASSERT_TRUE(queue.WaitForPosts(postsBefore + 2));
    auto* const body = model->Find<DataModel::StringObject>("body");
    EXPECT_TRUE(body->IsCaptured());
    // Body and action are not touched after this; only the queue and the journal are. The posts
    // run next find their run gone and must publish nothing, not even the status.
    model->model.Clear();
    queue.RunAll();
    EXPECT_EQ(journal.entries, Texts{});
}

TEST_F(LoadURLActionTest, ABusyModelThreadHasAtMostOneUpdateQueued)
{
    constexpr int kBlocks = 200;
    CLoadURLTestServer server(
        [](const httplib::Request&, httplib::Response& response)
        {
            response.set_chunked_content_provider("text/plain",
                                                  [](size_t offset, httplib::DataSink& sink)
                                                  {
                                                      if (offset >= kBlocks * 1000)
                                                      {
                                                          sink.done();
                                                          return true;
                                                      }
                                                      // The temporary string lives until the end of the
                                                      // full expression, so its data is valid throughout
                                                      // the write. Blocks of 1000 bytes are sent until the
                                                      // offset reaches 200000.
                                                      return sink.write(
                                                          std::string(1000, 'b').data(), 1000);
                                                  });
        });
    Build();
    Load(server.Url("/"));
    // Two hundred blocks arrive, yet there are three posts: the status, one update and the
    // completion. The whole body therefore appears as one entry of 200000 characters.
    RunPosts(3);
    EXPECT_EQ(queue.GetPostCount(), postsBefore + 3);
    EXPECT_FALSE(action->IsExecuting());
    EXPECT_EQ(journal.Of("body"), Texts{std::string(kBlocks * 1000, 'b')});
    // No length: the maximum follows what arrived.
    EXPECT_EQ(journal.Of("max_progress"), Texts{std::to_string(kBlocks * 1000)});
}

TEST_F(LoadURLActionTest, ANonThreadedActionIsDoneWhenExecuteReturns)
{
    CLoadURLTestServer server([](const httplib::Request&, httplib::Response& response)
                              { response.set_content("now", "text/plain"); });
    Build("threaded=\"false\"");
    Load(server.Url("/"));
    // Not a single post was made: the results were published directly on the calling thread, so
    // neither RunPosts nor Finish is needed before the checks.
    EXPECT_EQ(queue.GetPostCount(), postsBefore);
    EXPECT_FALSE(action->IsExecuting());
    EXPECT_EQ(journal.Of("status"), Texts{"200"});
    EXPECT_EQ(journal.Of("body"), Texts{"now"});
    EXPECT_EQ(journal.Of("final_url"), Texts{server.Url("/")});
    EXPECT_FALSE(IsCaptured("body"));
}

TEST_F(LoadURLActionTest, RefusedInputStartsNothingAndLeavesNothingOpen)
{
    // No server is started, since none of these inputs may lead to a request. The long URL has 17
    // + 102400 = 102417 characters, and the last one has a line break in its fragment.
    const struct
    {
        const char* name;
        std::string url;
    } kCases[] = {
        {"empty", ""},
        {"100 KB", "http://127.0.0.1/" + std::string(100 * 1024, 'a')},
        {"broken fragment", "http://127.0.0.1/#a\nb"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        journal = CChangeJournal();
        Build();
        Load(c.url);
        EXPECT_FALSE(action->IsExecuting());
        EXPECT_FALSE(IsCaptured("body"));
        EXPECT_EQ(queue.GetPostCount(), postsBefore);
        // Not even status 1 is published. That sets a refused input apart from a run that started
        // and got no response.
        EXPECT_EQ(journal.entries, Texts{});
    }
}

TEST_F(LoadURLActionTest, AFilePathThatClimbsIsNoFileAndTheRunGoesOn)
{
    CLoadURLTestServer server([](const httplib::Request&, httplib::Response& response)
                              { response.set_content("body", "text/plain"); });
    Build();
    model->SetString("file", "../escaped.bin");
    Load(server.Url("/"));
    Finish();
    // The status stays 200: a path that is turned down does not make the run fail, and the body
    // still reaches its string.
    EXPECT_EQ(journal.Of("status"), Texts{"200"});
    EXPECT_EQ(model->GetString("body"), "body");
}

TEST_F(LoadURLActionTest, HTTPSTrustsTheGivenAuthority)
{
    CLoadURLTestServer server([](const httplib::Request&, httplib::Response& response)
                              { response.set_content("secret", "text/plain"); },
                              "server");
    // The setting is global to the process, not part of the model, so the previous value is kept
    // and put back before the test ends.
    const std::string previous = SetLoadURLCertificateFile(LoadURLFixture("test-ca.pem"));
    Build();
    Load(server.Url("/"));
    Finish();
    (void)SetLoadURLCertificateFile(previous);
    // The same URL and model with the earlier setting back in place: status 1 here shows that the
    // first run succeeded because of the given authority.
    Load(server.Url("/"));
    Finish();
    EXPECT_EQ(journal.Of("status"), (Texts{"200", "1"}));
}

// Each run is one GUI gesture, ended with the run however it ends.
TEST_F(LoadURLActionTest, EachRunIsOneGUIGesture)
{
    CLoadURLTestServer endless(AnswerEndlessBody);
    CLoadURLTestServer server([](const httplib::Request&, httplib::Response& response)
                              { response.set_content("done", "text/plain"); });
    AppEngine::Testing::CCountingGuiCapture gesture;
    CoreUtilities::CMemMessageLog log;
    System::Testing::CManualTimerProvider timers;
    CSkinParser parser{&log};
    // Built by hand because the factory needs the gesture counter before parsing. The servers,
    // counter, log and timers are declared earlier and so outlive the model.
    CSkinModel own{&timers, &queue, nullptr, &log};
    {
        CSkinModelFactory factory(&log, &parser, &own, nullptr);
        factory.SetGuiCapture(&gesture);
        ASSERT_TRUE(factory.ParseModel(Model("").c_str(), false));
    }
    own.SetEnabled(true);
    // Sets the fixture's pointer so that Finish can drive this model, which posts to the same
    // queue.
    action = own.GetObjects().GetTypedObject<DataModel::Objects::IConstAction>("load", false);
    auto* const url = own.GetObjects().GetTypedObject<DataModel::StringObject>("url", false);
    ASSERT_NE(action, nullptr);
    ASSERT_NE(url, nullptr);
    // Stands in for the fixture's Load, which works on the fixture's model, and that one is never
    // built here.
    const auto load = [&](const std::string& text)
    {
        url->SetValue(text.c_str());
        action->Execute();
    };

    load(server.Url("/"));
    EXPECT_EQ(gesture.begins, 1);
    // Still open even if the server has answered by now, because the completion waits in the queue
    // until Finish runs it.
    EXPECT_EQ(gesture.ends, 0);
    Finish();
    EXPECT_EQ(gesture.ends, 1);

    load("http://127.0.0.1/#a\nb"); // refused: the gesture ends at once
    EXPECT_EQ(gesture.begins, 2);
    EXPECT_EQ(gesture.ends, 2);

    load(endless.Url("/"));
    load(server.Url("/")); // ends the first run and its gesture
    // Two more runs make four begins. The ends are one completed, one refused and the endless run
    // that the second Execute stopped, which makes three until Finish ends the last.
    EXPECT_EQ(gesture.begins, 4);
    EXPECT_EQ(gesture.ends, 3);
    Finish();
    EXPECT_EQ(gesture.ends, 4);

    load(endless.Url("/"));
    own.Clear(); // the run is dropped; its gesture ends
    EXPECT_EQ(gesture.begins, 5);
    EXPECT_EQ(gesture.ends, 5);
    // Runs what the dropped run had left in the queue; it must not end the gesture a second time.
    queue.RunAll();
    EXPECT_EQ(gesture.ends, 5);
}

TEST_F(LoadURLActionTest, CreationNeedsTheUrlString)
{
    // Uses a model of its own because Build asserts that parsing gives no messages, and here the
    // message is the expected result.
    CActionModel built(WriteModelFile(temp, "  <ACTION id=\"load\" type=\"LoadURL\"/>\n"), &queue);
    const Texts messages = built.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(),
              "0|cannot create LoadURL action: url_string_id attribute is empty.");
}

} // namespace
} // namespace Mirren::AppEngine::ModelActions::Testing
