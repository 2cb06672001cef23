/*
 * Holds a fake file system in maps keyed by the case-folded path. Side maps mark locked paths,
 * paths held open, existing folders and hard-link pairs. Each operation checks these before it
 * touches files_. Every write stamps the file from one counter shared by all instances, unless the
 * write time is held.
 */
#include "fakes/FakeFiles.h"

#include "common/Text.h"

namespace zamber::fakes {

namespace {

// Takes the part before the last backslash of a folded key. A path with no backslash yields "",
// which counts as a folder only if "" was added.
std::string ParentOf(std::string_view folded) {
    const auto slash = folded.find_last_of('\\');
    return std::string(slash == std::string_view::npos ? std::string_view() : folded.substr(0, slash));
}

}  // namespace

// One clock for all fake file systems, so that a file made anew in another
// one never repeats a stamp seen before.
std::uint64_t FakeFiles::NextWriteTime() {
    // Shared by every instance and never reset, so the first stamp is 1 and each later one is
    // larger.
    static std::uint64_t time = 0;
    return ++time;
}

FakeFiles::FakeFiles(std::string programFolder) : programFolder_(std::move(programFolder)) { AddFolder(programFolder_); }

void FakeFiles::AddFolder(std::string_view path) { folders_[text::FoldCase(path)] = true; }

bool FakeFiles::FileExists(std::string_view path) { return files_.contains(text::FoldCase(path)); }

bool FakeFiles::RemoveFile(std::string_view path) {
    const std::string key = text::FoldCase(path);
    // A locked file and a file held open both refuse removal.
    if (locked_.contains(key) || held_.contains(key)) return false;
    if (const auto link = links_.find(key); link != links_.end()) {
        // Both directions of the pair are erased. The other name keeps its files_ entry and is a
        // plain file from now on.
        links_.erase(link->second);  // the other name is a plain file again
        links_.erase(link);
    }
    return files_.erase(key) > 0;
}

std::optional<std::string> FakeFiles::ReadAllText(std::string_view path) {
    const std::string key = text::FoldCase(path);
    // Only a lock blocks reading; a file that is held open stays readable.
    if (locked_.contains(key)) return std::nullopt;
    const auto f = files_.find(key);
    if (f == files_.end()) return std::nullopt;
    return f->second.content;
}

bool FakeFiles::AppendLine(std::string_view path, std::string_view line) {
    // The counter goes up before any check, so refused appends are counted too.
    ++appends;
    const std::string key = text::FoldCase(path);
    if (locked_.contains(key) || links_.contains(key) || !folders_.contains(ParentOf(key))) return false;
    // A missing file is created here, but only inside a folder that exists.
    File& file = files_[key];
    file.content += std::string(line) + "\r\n";
    Touch(file);
    return true;
}

std::optional<std::uint64_t> FakeFiles::FileSize(std::string_view path) {
    const auto f = files_.find(text::FoldCase(path));
    if (f == files_.end()) return std::nullopt;
    return f->second.content.size();
}

bool FakeFiles::RenameFile(std::string_view from, std::string_view to) {
    ++renames;
    const std::string source = text::FoldCase(from);
    const std::string target = text::FoldCase(to);
    // Either path being locked, held open or a link refuses the rename.
    for (const std::string& key : {source, target}) {
        if (locked_.contains(key) || held_.contains(key) || links_.contains(key)) return false;
    }
    const auto f = files_.find(source);
    if (f == files_.end() || !folders_.contains(ParentOf(target))) return false;
    // Paths equal after folding, such as "A.txt" to "a.TXT", succeed and change nothing.
    if (source == target) return true;
    File file = std::move(f->second);  // a rename keeps the last-write time
    files_.erase(f);
    // Any file already at the target is overwritten.
    files_[target] = std::move(file);
    return true;
}

bool FakeFiles::WriteAll(std::string_view path, std::string_view content) {
    const std::string key = text::FoldCase(path);
    // Held files and links are not refused here; ReplaceFileText adds the link check.
    if (locked_.contains(key) || !folders_.contains(ParentOf(key))) return false;
    File& file = files_[key];
    file.content = std::string(content);
    Touch(file);
    return true;
}

bool FakeFiles::ReplaceFileText(std::string_view path, std::string_view textValue) {
    if (links_.contains(text::FoldCase(path))) return false;
    return WriteAll(path, textValue);
}

void FakeFiles::Put(std::string_view path, std::string_view content) {
    // Put is test setup: it ignores locks and folders.
    File& file = files_[text::FoldCase(path)];
    file.content = std::string(content);
    Touch(file);
}

std::optional<platform::FileStamp> FakeFiles::Stamp(std::string_view path) {
    ++stamps;
    // The attempt is counted even when stamps are set to fail.
    if (stampsFail) return std::nullopt;
    const auto f = files_.find(text::FoldCase(path));
    // A missing file gets a default stamp rather than nullopt, so "missing" stays distinct from
    // "cannot tell".
    if (f == files_.end()) return platform::FileStamp{};
    return platform::FileStamp{true, f->second.lastWrite, f->second.content.size()};
}

bool FakeFiles::IsLink(std::string_view path) { return links_.contains(text::FoldCase(path)); }

void FakeFiles::MakeHardLink(std::string_view existing, std::string_view newName) {
    const std::string from = text::FoldCase(existing);
    const std::string to = text::FoldCase(newName);
    files_[to] = files_[from];
    // The pair is recorded in both directions, so either name finds the other.
    links_[from] = to;
    links_[to] = from;
}

void FakeFiles::Unlink(std::string_view name) {
    const std::string key = text::FoldCase(name);
    const auto link = links_.find(key);
    // A name that is not a link is left alone.
    if (link == links_.end()) return;
    links_.erase(link->second);
    links_.erase(link);
    // Whichever name is passed is removed, and its partner becomes a plain file.
    files_.erase(key);
}

void FakeFiles::Lock(std::string_view path) { locked_[text::FoldCase(path)] = true; }
void FakeFiles::Unlock(std::string_view path) { locked_.erase(text::FoldCase(path)); }
void FakeFiles::HoldOpen(std::string_view path) { held_[text::FoldCase(path)] = true; }
void FakeFiles::Release(std::string_view path) { held_.erase(text::FoldCase(path)); }

}  // namespace zamber::fakes
