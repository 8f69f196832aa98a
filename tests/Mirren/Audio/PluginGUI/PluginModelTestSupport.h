// What the plug-in model tests share: the paths of a plug-in whose data folder is a fixture
// folder and whose preferences folder is a temporary one, and access to model values on the
// shared message-loop thread, where the models live.
#pragma once

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Audio/Plugin/GUIConnections.h"
#include "Mirren/Audio/Plugin/SharedMessageLoopThread.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/System/MessageLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace Mirren::Audio::Plugin::Testing
{

inline std::string PluginModelFixture(const std::string& name)
{
    return std::string(CORVEX_FIXTURES_DIR) + "/plugin-models/" + name;
}

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A plug-in's paths: the model files in dataFolder's "Model" folder, the preferences in
// preferencesFolder (ending with '/', or empty for none).
class CFolderDataPath final : public IAudioPluginDataPath
{
public:
    CFolderDataPath(const std::string& dataFolder, const std::string& preferencesFolder)
        : data(dataFolder), model(dataFolder + "/Model/model.model"),
          shared(dataFolder + "/Model/shared.model"), global(dataFolder + "/Model/global.model"),
          preferences(preferencesFolder)
    {
    }

    const char* GetModelFilePath() const override { return model.c_str(); }
    const char* GetSharedModelFilePath() const override { return shared.c_str(); }
    const char* GetGlobalModelFilePath() const override { return global.c_str(); }
    const char* GetManualFilePath() const override { return ""; }
    const char* GetAboutFilePath() const override { return ""; }
    const char* GetDefaultSkinFilePath() const override { return ""; }
    const char* GetDataFolderPath() const override { return data.c_str(); }
    const char* GetPresetsFolderPath() const override { return ""; }
    const char* GetSkinsFolderPath() const override { return ""; }
    const char* GetLegalFolderPath() const override { return ""; }
    const char* GetGlobalPreferencesFilePath() const override { return ""; }
    const char* GetPreferencesFolderPath() const override { return preferences.c_str(); }
    const char* GetUserFolderPath() const override { return ""; }
    const char* GetUserPresetsFolderPath() const override { return ""; }
    const char* GetUserSkinsFolderPath() const override { return ""; }
    const char* GetUniqueName() const override { return "Test_Model_Plugin"; }

    std::string data;
    std::string model;
    std::string shared;
    std::string global;
    std::string preferences;
};

// The connections of a plug-in that has nothing but its paths.
inline CGUIConnections ConnectionsWithPaths(const IAudioPluginDataPath& paths)
{
    CGUIConnections record;
    record.dataPaths = &paths;
    return record;
}

// Holds the shared message-loop thread for the test and runs work there, waiting for it.
class CModelThread
{
public:
    CModelThread() : loop(holder.Acquire()) {}

    void Run(const std::function<void()>& work)
    {
        struct CWork final : public Core::ICommand
        {
            explicit CWork(const std::function<void()>& work) : work(work) {}
            void Execute() override { work(); }
            const std::function<void()>& work;
        } command(work);
        ASSERT_TRUE(loop.InvokeAndWait(&command, false));
    }

    // The value of the parameter id of model; NaN when model is null or has no such parameter.
    double GetValue(const AppEngine::ISkinModel* model, const char* id)
    {
        double value = std::numeric_limits<double>::quiet_NaN();
        Run([&] {
            const auto* param = model == nullptr ? nullptr
                                                 : model->GetObjects()
                                                       .GetTypedObject<AppEngine::ISkinModel::Param>(
                                                           id, false);
            if (param != nullptr)
                value = param->GetValue();
        });
        return value;
    }
    // False when model is null or has no such parameter.
    bool SetValue(AppEngine::ISkinModel* model, const char* id, double value)
    {
        bool isSet = false;
        Run([&] {
            auto* param = model == nullptr ? nullptr
                                           : model->GetObjects()
                                                 .GetTypedObject<AppEngine::ISkinModel::Param>(
                                                     id, false);
            if (param != nullptr)
            {
                param->SetValue(value);
                isSet = true;
            }
        });
        return isSet;
    }
    [[nodiscard]] System::CMessageLoop& Loop() { return loop; }

private:
    CSharedMessageLoopThread holder;
    System::CMessageLoop& loop;
};

// Counts its runs; read after a wait on the model thread, which orders the runs before it.
class CCountingListener final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

} // namespace Mirren::Audio::Plugin::Testing
