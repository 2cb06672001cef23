// A desktop for the window models: records every message box, answers
// questions from a queue, hands out file-dialog results, counts the waiting-
// message runs and throws ProgramEnded where the real program would end.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Ui.h"

namespace zamber::fakes {

// Thrown by EndProgram. It is no std::exception, so the handlers' error rule
// lets it through and no later step of any handler runs -- as in the real
// program, which ends there.
struct ProgramEnded {
    int exitCode;
};

class FakeUi : public platform::Ui {
public:
    struct Box {
        std::string text;
        std::string title;
        platform::MsgIcon icon;
        platform::MsgButtons buttons;
        platform::MsgAnswer answer;
    };

    platform::MsgAnswer MsgBox(std::string_view text, std::string_view title, platform::MsgIcon icon,
                               platform::MsgButtons buttons) override;
    std::optional<std::string> OpenFileDialog(const platform::OpenFileRequest& request) override;
    void DoEvents() override;
    void ShowHelp(std::string_view helpFilePath) override;
    [[noreturn]] void EndProgram(int exitCode) override;

    // Answers for the next questions (boxes with more than an OK button), in
    // order. A question without a queued answer gets Yes (Ok for OK/Cancel)
    // and is counted in unansweredQuestions.
    void Answer(platform::MsgAnswer answer) { answers.push_back(answer); }
    // Results of the next file dialogs; without one the dialog is cancelled.
    void ChooseFile(std::optional<std::string> path) { fileResults.push_back(std::move(path)); }

    const Box& LastBox() const;
    bool Ended() const { return exitCode.has_value(); }

    std::vector<Box> boxes;
    std::deque<platform::MsgAnswer> answers;
    int unansweredQuestions = 0;
    std::function<void(const Box&)> onMsgBox;  // runs while the box "is shown"

    std::vector<platform::OpenFileRequest> fileRequests;
    std::deque<std::optional<std::string>> fileResults;

    int doEventsCalls = 0;
    std::function<void()> onDoEvents;  // what the waiting messages do

    std::vector<std::string> helpFiles;
    std::optional<int> exitCode;
};

}  // namespace zamber::fakes
