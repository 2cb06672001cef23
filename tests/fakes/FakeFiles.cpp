#include "fakes/FakeFiles.h"

#include "common/Text.h"

namespace zamber::fakes {

namespace {

std::string ParentOf(std::string_view folded) {
    const auto slash = folded.find_last_of('\\');
    return std::string(slash == std::string_view::npos ? std::string_view() : folded.substr(0, slash));
}

}  // namespace

FakeFiles::FakeFiles(std::string programFolder) : programFolder_(std::move(programFolder)) { AddFolder(programFolder_); }

void FakeFiles::AddFolder(std::string_view path) { folders_[text::FoldCase(path)] = true; }

bool FakeFiles::FileExists(std::string_view path) { return files_.contains(text::FoldCase(path)); }

bool FakeFiles::RemoveFile(std::string_view path) {
    const std::string key = text::FoldCase(path);
    if (locked_.contains(key) || held_.contains(key)) return false;
    return files_.erase(key) > 0;
}

std::optional<std::string> FakeFiles::ReadAllText(std::string_view path) {
    const std::string key = text::FoldCase(path);
    if (locked_.contains(key)) return std::nullopt;
    const auto f = files_.find(key);
    if (f == files_.end()) return std::nullopt;
    return f->second;
}

bool FakeFiles::AppendLine(std::string_view path, std::string_view line) {
    ++appends;
    const std::string key = text::FoldCase(path);
    if (locked_.contains(key) || !folders_.contains(ParentOf(key))) return false;
    files_[key] += std::string(line) + "\r\n";
    return true;
}

std::optional<std::uint64_t> FakeFiles::FileSize(std::string_view path) {
    const auto f = files_.find(text::FoldCase(path));
    if (f == files_.end()) return std::nullopt;
    return f->second.size();
}

bool FakeFiles::RenameFile(std::string_view from, std::string_view to) {
    ++renames;
    const std::string source = text::FoldCase(from);
    const std::string target = text::FoldCase(to);
    for (const std::string& key : {source, target}) {
        if (locked_.contains(key) || held_.contains(key)) return false;
    }
    const auto f = files_.find(source);
    if (f == files_.end() || !folders_.contains(ParentOf(target))) return false;
    if (source == target) return true;
    std::string content = std::move(f->second);
    files_.erase(f);
    files_[target] = std::move(content);
    return true;
}

bool FakeFiles::WriteAll(std::string_view path, std::string_view content) {
    const std::string key = text::FoldCase(path);
    if (locked_.contains(key) || !folders_.contains(ParentOf(key))) return false;
    files_[key] = std::string(content);
    return true;
}

void FakeFiles::Put(std::string_view path, std::string_view content) { files_[text::FoldCase(path)] = std::string(content); }
void FakeFiles::Lock(std::string_view path) { locked_[text::FoldCase(path)] = true; }
void FakeFiles::Unlock(std::string_view path) { locked_.erase(text::FoldCase(path)); }
void FakeFiles::HoldOpen(std::string_view path) { held_[text::FoldCase(path)] = true; }
void FakeFiles::Release(std::string_view path) { held_.erase(text::FoldCase(path)); }

}  // namespace zamber::fakes
