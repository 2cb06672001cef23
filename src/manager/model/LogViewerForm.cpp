#include "manager/model/LogViewerForm.h"

#include "common/Errors.h"
#include "engine/LogFile.h"
#include "manager/model/Messages.h"

namespace zamber::manager {

namespace {

constexpr Placement kLayout[] = {
    {"Image1", -1, 0, 0, Form1::kWidth, 975},
    {"RichTextBox1", -1, 120, 1080, 6855, 3135},
    {"Command1", -1, 120, 4335, 1935, 435},
    {"Command2", -1, 2175, 4335, 1935, 435},
};

}  // namespace

Form1::Form1(ManagerContext& context)
    : Form(context.events, "Form1", FormStyle::MdiChild, kWidth, kHeight),
      Image1(*this, "Image1", "banner_log"),
      RichTextBox1(*this, "RichTextBox1"),
      Command1(*this, "Command1", "Log Datei löschen"),
      Command2(*this, "Command2", "Aktualisieren"),
      context_(context) {
    SetCaption(kTitle);
    Command1.onClick = [this] { DeleteLogFile(); };
    Command2.onClick = [this] { Reload(); };
}

LayoutTable Form1::Layout() const { return kLayout; }

// The service's current log file, the one it appends to. The file before it
// (LogFile.old.txt, after the log reached its size limit) is not shown.
std::string Form1::LogFilePath() const { return LogFile::FilePath(context_.platform.files); }

void Form1::OnLoad() {
    Move(0, 1);
    const std::string path = LogFilePath();
    if (context_.platform.files.FileExists(path)) {
        LoadLogFile(path);
    } else {
        RichTextBox1.SetText(kNoLogFile);
    }
}

// The whole file as plain text (ANSI code page). A file that exists but cannot
// be read is an error that ends the program after it has been shown.
void Form1::LoadLogFile(const std::string& path) {
    auto text = context_.platform.files.ReadAllText(path);
    if (!text) {
        throw ZamberError(kErrFileIo, context_.appName, "Fehler beim Zugriff auf Pfad/Datei: " + path);
    }
    RichTextBox1.SetText(std::move(*text));
}

void Form1::Reload() {
    const std::string path = LogFilePath();
    if (context_.platform.files.FileExists(path)) LoadLogFile(path);
}

void Form1::DeleteLogFile() {
    const std::string path = LogFilePath();
    if (!context_.platform.files.FileExists(path)) return;
    if (!context_.platform.files.RemoveFile(path)) {
        throw ZamberError(kErrFileIo, context_.appName, "Fehler beim Zugriff auf Pfad/Datei: " + path);
    }
    RichTextBox1.SetText(kLogDeleted);
}

}  // namespace zamber::manager
