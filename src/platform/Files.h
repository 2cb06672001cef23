// Seam: the few file operations the programs need.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zamber::platform {

// What a file looks like from outside, without opening it. A write that
// changes the file changes its stamp; two writes close together may leave
// the same last-write time (its resolution is that of the file system).
struct FileStamp {
    bool exists = false;
    std::uint64_t lastWrite = 0;  // 100-ns units
    std::uint64_t size = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

class Files {
public:
    virtual ~Files() = default;

    // The folder that holds the running program file, without a trailing separator.
    virtual std::string ProgramFolder() = 0;
    // True for an existing file (not a folder).
    virtual bool FileExists(std::string_view path) = 0;
    virtual bool RemoveFile(std::string_view path) = 0;
    // The whole file, converted from the ANSI code page to UTF-8; nothing when it cannot be read.
    virtual std::optional<std::string> ReadAllText(std::string_view path) = 0;
    // Opens the file for appending (creating it), writes the text in the ANSI
    // code page followed by CR LF, and closes it. False when that fails, and
    // without writing when the path names a link (IsLink).
    virtual bool AppendLine(std::string_view path, std::string_view line) = 0;
    // The stamp of a file; exists is false when there is no such file.
    // Nothing when it cannot be told (the caller then reads the file itself).
    virtual std::optional<FileStamp> Stamp(std::string_view path) = 0;
    // The size in bytes of an existing file; nothing for a missing file or a folder.
    virtual std::optional<std::uint64_t> FileSize(std::string_view path) = 0;
    // Gives the file a new name, replacing a file that has that name. False
    // when that fails, for instance while another program holds either file
    // open without allowing it to be deleted, and when either path names a
    // link (IsLink).
    virtual bool RenameFile(std::string_view from, std::string_view to) = 0;
    // Writes the text in the ANSI code page (with CR LF line ends as given)
    // to a new file beside the path and puts it in the path's place in one
    // step, so that a reader sees the old file or the new one whole. False
    // when that fails, and without writing when the path names a link.
    virtual bool ReplaceFileText(std::string_view path, std::string_view text) = 0;
    // True when the path names a link that could lead a write elsewhere: a
    // reparse point (symbolic link, junction) or a file with more than one
    // name (hard link). False for a plain file and for nothing at all.
    virtual bool IsLink(std::string_view path) = 0;
};

}  // namespace zamber::platform
