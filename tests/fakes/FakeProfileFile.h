// INI files kept as text in a FakeFiles, read and written with the
// private-profile rules the programs can tell: names without letter case,
// missing file/section/key read as "", the first write creates the file,
// values are read without surrounding blanks or quotes and cut to the
// caller's buffer.
#pragma once

#include <vector>

#include "fakes/FakeFiles.h"
#include "platform/ProfileFile.h"

namespace zamber::fakes {

class FakeProfileFile : public platform::ProfileFile {
public:
    explicit FakeProfileFile(FakeFiles& files) : files_(files) {}

    std::string ReadKey(std::string_view file, std::string_view section, std::string_view key,
                        std::size_t maxChars) override;
    bool WriteKey(std::string_view file, std::string_view section, std::string_view key,
                  std::string_view value) override;

    long reads = 0;

private:
    static std::string Join(const std::vector<std::string>& lines);
    FakeFiles& files_;
};

}  // namespace zamber::fakes
