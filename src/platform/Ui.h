// Seam: what the management program's windows ask of the desktop beyond
// their own controls: message boxes, the open-file dialog, letting waiting
// messages run, the help viewer and ending the program.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zamber::platform {

enum class MsgIcon { None, Exclamation, Critical, Information, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct FileFilter {
    std::string description;  // "Batch Files (*.bat)"
    std::string pattern;      // "*.bat"
};

struct OpenFileRequest {
    std::string title;
    std::vector<FileFilter> filters;
    int filterIndex = 1;        // 1-based, the preselected filter
    std::string initialFolder;  // where the dialog starts; a file's path means its folder
    std::string fileName;       // preset file name
    bool fileMustExist = true;
    bool hideReadOnly = true;
};

class Ui {
public:
    virtual ~Ui() = default;

    // A modal message box. Line breaks in text are CR, CR LF or LF.
    // (Named MsgBox: MessageBox is a macro of the Windows headers.)
    virtual MsgAnswer MsgBox(std::string_view text, std::string_view title, MsgIcon icon,
                             MsgButtons buttons) = 0;
    // The common open-file dialog; the chosen file's full path, nothing when
    // the user cancelled or the dialog failed.
    virtual std::optional<std::string> OpenFileDialog(const OpenFileRequest& request) = 0;
    // Lets every message that waits in the queue run once (handlers may run inside).
    virtual void DoEvents() = 0;
    // Opens a compiled help file at its default topic; failures are silent.
    virtual void ShowHelp(std::string_view helpFilePath) = 0;
    // Ends the program at once; no window gets another notification.
    [[noreturn]] virtual void EndProgram(int exitCode) = 0;
};

}  // namespace zamber::platform
