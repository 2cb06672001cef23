#include "manager/model/LogViewerForm.h"

#include "common/Errors.h"
#include "engine/LogFile.h"
#include "manager/model/Messages.h"

namespace zamber::manager {

namespace {

constexpr Placement kLayout[] = {
    {"bannerPicture", -1, 0, 0, LogViewerForm::kWidth, 975},
    {"logView", -1, 120, 1080, 6855, 3135},
    {"deleteButton", -1, 120, 4335, 1935, 435},
    {"reloadButton", -1, 2175, 4335, 1935, 435},
};

}  // namespace

LogViewerForm::LogViewerForm(ManagerContext& context)
    : Form(context.events, "LogViewerForm", FormStyle::MdiChild, kWidth, kHeight),
      bannerPicture(*this, "bannerPicture", "banner_log"),
      logView(*this, "logView"),
      deleteButton(*this, "deleteButton", "Log Datei löschen"),
      reloadButton(*this, "reloadButton", "Aktualisieren"),
      context_(context) {
    SetCaption(kTitle);
    deleteButton.onClick = [this] { DeleteLogFile(); };
    reloadButton.onClick = [this] { Reload(); };
}

LayoutTable LogViewerForm::Layout() const { return kLayout; }

// The service's current log file, the one it appends to. The file before it
// (LogFile.old.txt, after the log reached its size limit) is not shown.
std::string LogViewerForm::LogFilePath() const { return LogFile::FilePath(context_.platform.files); }

void LogViewerForm::OnLoad() {
    Move(0, 1);
    const std::string path = LogFilePath();
    if (context_.platform.files.FileExists(path)) {
        LoadLogFile(path);
    } else {
        logView.SetText(kNoLogFile);
    }
}

// The whole file as plain text (ANSI code page). A file that exists but cannot
// be read is an error that ends the program after it has been shown.
void LogViewerForm::LoadLogFile(const std::string& path) {
    auto text = context_.platform.files.ReadAllText(path);
    if (!text) {
        throw ZamberError(kErrFileIo, context_.appName, "Fehler beim Zugriff auf Pfad/Datei: " + path);
    }
    logView.SetText(std::move(*text));
}

void LogViewerForm::Reload() {
    const std::string path = LogFilePath();
    if (context_.platform.files.FileExists(path)) LoadLogFile(path);
}

void LogViewerForm::DeleteLogFile() {
    const std::string path = LogFilePath();
    if (!context_.platform.files.FileExists(path)) return;
    if (!context_.platform.files.RemoveFile(path)) {
        throw ZamberError(kErrFileIo, context_.appName, "Fehler beim Zugriff auf Pfad/Datei: " + path);
    }
    logView.SetText(kLogDeleted);
}

}  // namespace zamber::manager
