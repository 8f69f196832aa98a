// The "PCAnalyze" model action: reads one value per listed parameter from every XML file of a
// family, analyses the samples and stores the result in a custom property, with the explained
// variance and each file's place on the plane of the two main components.
#pragma once

#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/AppEngine/ModelActions/ModelActionFactory.h"
#include "Mirren/AppEngine/ModelActions/ModelActionValues.h"
#include "Mirren/AppEngine/ModelActions/PCADataPropertyValue.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/System/FolderList.h"

#include <string>
#include <vector>

namespace Mirren::DataModel
{
class ICollection;
} // namespace Mirren::DataModel

namespace Mirren::AppEngine::ModelActions
{

// Attributes: "property_id" (required), "param_ids", "param_paths", "root_path", "wildcards",
// "wildcards_string_id", "io_files_collection_id", "results_string_id",
// "results_collection_id", "accuracy_param_id", "current_file_path_string_id". A path of
// "param_paths" names child elements below the file's root element, then an attribute:
// "attr", "a/b/attr".
//
// Lives on the model's thread; Execute reads the files within the call. Folders reached through
// a symbolic link are never entered.
class CPCAnalyzeAction final : public CBaseCustomAction
{
public:
    explicit CPCAnalyzeAction(const Containers::IConstNamedAttributes& attributes);
    CPCAnalyzeAction(const CPCAnalyzeAction&) = delete;
    CPCAnalyzeAction& operator=(const CPCAnalyzeAction&) = delete;
    ~CPCAnalyzeAction() override;

    // True when the property was found.
    bool Bind(IAppModelConnect* connector) override;
    // Forgets every object but the parameter list.
    void Unbind() override;
    void Execute() override;

private:
    void ScanFolder(const Core::CCharString& root, const Core::CCharString& relative, int depth);
    void AnalyzeFile(const Core::CCharString* root, const Core::CCharString& path);
    // The file's sample; false when its values cannot all be gathered.
    [[nodiscard]] bool ReadSample(const char* fullPath, std::vector<double>& sample) const;
    void PublishResults();

    Core::CCharString propertyId;
    Core::CCharString paramIds;
    Core::CCharString paramPaths;
    Core::CCharString wildcards;
    Core::CCharString wildcardsStringId;
    Core::CCharString ioFilesCollectionId;
    Core::CCharString resultsStringId;
    Core::CCharString resultsCollectionId;
    Core::CCharString accuracyParamId;
    Core::CCharString currentFileStringId;
    System::CFolderList rootFolders;

    ConstStringObject* wildcardsString = nullptr;
    std::vector<DataModel::ConstParamObject*> params;
    DataModel::ICollection* ioFilesCollection = nullptr;
    DataModel::CustomPropertyObject* property = nullptr;
    DataModel::StringObject* resultsString = nullptr;
    DataModel::StringObject* currentFileString = nullptr;
    DataModel::ParamObject* accuracyParam = nullptr;
    DataModel::ICollection* resultsCollection = nullptr;

    // Filled by one run and emptied at its end.
    std::vector<Core::CCharString> names;
    std::vector<Core::CCharString> paths;
    std::vector<Core::CCharString> fullPaths;
    std::vector<std::string> patterns;
    CPCADataPropertyValue value;
};

// Registered with every model factory as "PCAnalyze".
using CPCAnalyzeActionFactory = TModelActionFactory<CPCAnalyzeAction>;

} // namespace Mirren::AppEngine::ModelActions
