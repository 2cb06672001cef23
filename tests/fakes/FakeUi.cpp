/*
 * Implements the fake desktop. Message boxes and file dialogs take their results from queues that
 * the test fills, and each request is recorded before its result is handed back, so a test can
 * check what was asked even after a queue ran dry.
 */
#include "fakes/FakeUi.h"

#include <stdexcept>

namespace zamber::fakes {

platform::MsgAnswer FakeUi::MsgBox(std::string_view text, std::string_view title, platform::MsgIcon icon,
                                   platform::MsgButtons buttons) {
    using platform::MsgAnswer;
    using platform::MsgButtons;
    MsgAnswer answer = MsgAnswer::Ok;
    // A box with only an OK button is not a question: it takes no queued answer and never counts
    // as unanswered.
    if (buttons != MsgButtons::Ok) {
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        } else {
            ++unansweredQuestions;
            answer = buttons == MsgButtons::OkCancel ? MsgAnswer::Ok : MsgAnswer::Yes;
        }
    }
    boxes.push_back({std::string(text), std::string(title), icon, buttons, answer});
    // The box is recorded with its answer before the hook runs, so the hook can read the answer
    // through boxes.back().
    if (onMsgBox) onMsgBox(boxes.back());
    return answer;
}

std::optional<std::string> FakeUi::OpenFileDialog(const platform::OpenFileRequest& request) {
    fileRequests.push_back(request);
    if (fileResults.empty()) return std::nullopt;
    auto result = std::move(fileResults.front());
    fileResults.pop_front();
    return result;
}

void FakeUi::DoEvents() {
    ++doEventsCalls;
    if (onDoEvents) onDoEvents();
}

void FakeUi::ShowHelp(std::string_view helpFilePath) { helpFiles.emplace_back(helpFilePath); }

void FakeUi::EndProgram(int code) {
    // The code is stored before the throw, so Ended() is true even where a test catches
    // ProgramEnded.
    exitCode = code;
    throw ProgramEnded{code};
}

const FakeUi::Box& FakeUi::LastBox() const {
    if (boxes.empty()) throw std::logic_error("no message box was shown");
    return boxes.back();
}

}  // namespace zamber::fakes
