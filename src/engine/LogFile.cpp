#include "engine/LogFile.h"

#include "common/Errors.h"

namespace zamber {

std::string LogFile::FilePath(platform::Files& files) { return files.ProgramFolder() + "\\LogFile.txt"; }

void LogFile::WriteLog(std::string_view text) {
    // AppendLine opens, writes and closes within the call, also when the write fails.
    if (!files_.AppendLine(FilePath(files_), text)) RaiseError(kErrFileIo);
}

}  // namespace zamber
