// What the model action tests share: a model read by the real parser, factory and element
// creators from a model file that a test writes (with its temporary folders in it), the
// action, string and collection handles by id, and the errors the model's log received.
#pragma once

#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/DataModel/ModelObjectLookup.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/System/MutexThreadInvoker.h"

#include "tests/Mirren/System/FileTestSupport.h"
#include "tests/Mirren/System/InvokerTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::AppEngine::ModelActions::Testing
{

using System::Testing::CTempFolder;
using System::Testing::MakeFile;

// Writes the MODEL element with the given content to <folder>/model.xml and returns its path.
inline std::string WriteModelFile(const CTempFolder& folder, const std::string& content)
{
    const std::string path = folder / "model.xml";
    std::ofstream(path) << "<MODEL id=\"actions\">\n" << content << "</MODEL>\n";
    return path;
}

// A COLLECTION whose items hold one string per field.
inline std::string StringCollection(const std::string& id, const std::vector<std::string>& fields)
{
    std::string text = "  <COLLECTION id=\"" + id + "\" count=\"0\">\n";
    for (const std::string& field : fields)
        text += "    <STRING id=\"$item_id$." + field + "\"/>\n";
    return text + "  </COLLECTION>\n";
}

// The errors and warnings the log received, as "<type>|<text>".
inline std::vector<std::string> LoggedProblems(const CoreUtilities::CMemMessageLog& log)
{
    std::vector<std::string> lines;
    for (const auto& entry : log.GetEntries())
        if (entry.type != Core::kMessageTypeInformation)
            lines.push_back(std::to_string(entry.type) + "|" + entry.message.c_str());
    return lines;
}

// The model's thread as a queue that the test runs: other threads post into it, the test waits
// for a number of posts and runs what was posted. Calls made on the test's thread run at once.
class CPostedQueue final : public System::IThreadInvoker
{
public:
    bool InvokeAndWait(Core::ICommand* command, bool takeOwnership) override
    {
        command->Execute();
        if (takeOwnership)
            delete command;
        return true;
    }
    bool Post(Core::ICommand* command, bool takeOwnership) override
    {
        const std::lock_guard lock(mutex);
        queue.emplace_back(command, takeOwnership);
        ++postCount;
        posted.notify_all();
        return true;
    }
    [[nodiscard]] bool IsInvokerThread() const override { return true; }

    // False when System::Testing::kEventTimeout passes before count posts were made in all.
    [[nodiscard]] bool WaitForPosts(int count)
    {
        std::unique_lock lock(mutex);
        return posted.wait_for(lock, System::Testing::kEventTimeout,
                               [&] { return postCount >= count; });
    }
    [[nodiscard]] int GetPostCount()
    {
        const std::lock_guard lock(mutex);
        return postCount;
    }
    // Runs what is queued, outside the lock, commands queued meanwhile included.
    void RunAll()
    {
        for (;;)
        {
            std::pair<Core::ICommand*, bool> next;
            {
                const std::lock_guard lock(mutex);
                if (queue.empty())
                    return;
                next = queue.front();
                queue.pop_front();
            }
            next.first->Execute();
            if (next.second)
                delete next.first;
        }
    }
    ~CPostedQueue() override
    {
        for (const auto& [command, isOwned] : queue)
            if (isOwned)
                delete command;
    }

private:
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::pair<Core::ICommand*, bool>> queue;
    int postCount = 0;
};

// The model of one model file on the test's thread; its invoker is the test's (a mutex invoker
// runs posted commands at once). With isPreParsing, the model keeps only the objects that the
// file and its actions refer to, as a skin's model does.
class CActionModel
{
public:
    explicit CActionModel(const std::string& path, System::IThreadInvoker* invoker = nullptr,
                          bool isPreParsing = false)
        : model(&timers, invoker != nullptr ? invoker : &mutexInvoker, nullptr, &log)
    {
        CSkinModelFactory factory(&log, &parser, &model, nullptr);
        isParsed = factory.ParseModel(path.c_str(), isPreParsing);
        model.SetEnabled(true);
    }
    CActionModel(const CActionModel&) = delete;
    CActionModel& operator=(const CActionModel&) = delete;

    template<typename T>
    [[nodiscard]] T* Find(const std::string& id)
    {
        return model.GetObjects().GetTypedObject<T>(id.c_str(), false);
    }

    // Runs the action registered under id; fails the test when there is none.
    void Run(const std::string& id)
    {
        auto* const action = Find<DataModel::Objects::IConstAction>(id);
        ASSERT_NE(action, nullptr) << id;
        action->Execute();
    }

    void SetString(const std::string& id, const std::string& value)
    {
        auto* const string = Find<DataModel::StringObject>(id);
        ASSERT_NE(string, nullptr) << id;
        string->SetValue(value.c_str());
    }

    [[nodiscard]] std::string GetString(const std::string& id)
    {
        auto* const string = Find<DataModel::StringObject>(id);
        EXPECT_NE(string, nullptr) << id;
        return string != nullptr ? string->GetValue() : "";
    }

    [[nodiscard]] DataModel::ICollection* Collection(const std::string& id)
    {
        return Runtime::QueryInterface<DataModel::ICollection>(
            model.GetObjects().GetObject(id.c_str()));
    }

    // The field of every item of the collection, in item order.
    [[nodiscard]] std::vector<std::string> Field(const std::string& collectionId,
                                                 const std::string& field)
    {
        std::vector<std::string> values;
        DataModel::ICollection* const collection = Collection(collectionId);
        EXPECT_NE(collection, nullptr) << collectionId;
        for (int i = 0; collection != nullptr && i < collection->GetCount(); ++i)
            values.push_back(GetString(collectionId + "[" + std::to_string(i) + "]." + field));
        return values;
    }

    // The errors and warnings the log received, as "<type>|<text>".
    [[nodiscard]] std::vector<std::string> Messages() const { return LoggedProblems(log); }

    System::Testing::CManualTimerProvider timers;
    System::CMutexThreadInvoker mutexInvoker;
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser{&log};
    CSkinModel model;
    bool isParsed = false;
};

} // namespace Mirren::AppEngine::ModelActions::Testing
