// The log viewer: shows "LogFile.txt" of the program folder, reloads it and
// deletes it on request. It never writes to the file.
#pragma once

#include <string>

#include "manager/model/Form.h"
#include "manager/model/ManagerContext.h"

namespace zamber::manager {

class LogViewerForm : public Form {
public:
    static constexpr int kWidth = 7095;
    static constexpr int kHeight = 4965;
    static constexpr const char* kNoLogFile = "Keine Log Datei vorhanden";
    static constexpr const char* kLogDeleted = "Log Datei wurde gelöscht";

    explicit LogViewerForm(ManagerContext& context);
    LayoutTable Layout() const override;

    // Program folder + "\LogFile.txt", built anew for every use: the current
    // log file, as the service writes it.
    std::string LogFilePath() const;

    Picture bannerPicture;
    TextView logView;  // read-only: nothing typed there would ever be saved
    CommandButton deleteButton;  // "Log Datei löschen"
    CommandButton reloadButton;  // "Aktualisieren"

protected:
    void OnLoad() override;

private:
    void LoadLogFile(const std::string& path);
    void DeleteLogFile();
    void Reload();

    ManagerContext& context_;
};

}  // namespace zamber::manager
