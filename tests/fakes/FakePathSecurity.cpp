/*
 * Keeps a security view per case-folded path, together with the path as it was given. Protect
 * applies the fixed protected entries and the Administrators owner to the object, then to
 * everything under it. Tests can make Protect fail for a path, skip a path during the tree walk,
 * or leave a path unchanged while still reporting success.
 */
#include "fakes/FakePathSecurity.h"

#include "common/Text.h"

namespace zamber::fakes {

using platform::AccessEntry;
using platform::Principal;
using platform::SecurityView;

std::vector<AccessEntry> FakePathSecurity::ProtectedEntries() {
    return {{Principal::System, true, 0x1F01FF, false},
            {Principal::Administrators, true, 0x1F01FF, false},
            {Principal::Users, true, 0x1200A9, false}};
}

std::optional<SecurityView> FakePathSecurity::Read(std::string_view path) {
    const auto found = objects_.find(text::FoldCase(path));
    if (found == objects_.end()) return std::nullopt;
    return found->second.view;
}

void FakePathSecurity::Apply(const std::string& key) {
    auto found = objects_.find(key);
    // An unknown key and a path marked to ignore Protect are both left unchanged.
    if (found == objects_.end() || ignoresProtect_.contains(key)) return;
    found->second.view.hasAcl = true;
    found->second.view.entries = ProtectedEntries();
    // The owner changes too, not only the entries.
    found->second.view.owner = Principal::Administrators;
}

std::uint32_t FakePathSecurity::Protect(std::string_view path) {
    ++protects;
    const std::string key = text::FoldCase(path);
    // The call is already counted. A chosen error is returned before any lookup, even for a path
    // never put.
    if (const auto error = protectErrors_.find(key); error != protectErrors_.end()) return error->second;
    const auto found = objects_.find(key);
    if (found == objects_.end()) return 2;  // ERROR_FILE_NOT_FOUND
    Apply(key);
    // Contents are walked only for a folder.
    if (found->second.view.folder) {
        for (const std::string& inside : Contents(path)) {
            const std::string insideKey = text::FoldCase(inside);
            // Contents returns the paths as given, so each is folded again before the lookup.
            if (!notReachedByTree_.contains(insideKey)) Apply(insideKey);
        }
    }
    return 0;
}

std::vector<std::string> FakePathSecurity::Contents(std::string_view folder) {
    std::vector<std::string> inside;
    // The trailing backslash keeps "C:\A" from matching "C:\AB\x". The size check excludes the
    // folder itself.
    const std::string prefix = text::FoldCase(folder) + "\\";
    // The map's order puts a folder before what it holds.
    for (const auto& [key, entry] : objects_) {
        // The path is pushed as given, not folded.
        if (key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0) inside.push_back(entry.path);
    }
    return inside;
}

void FakePathSecurity::Put(std::string_view path, SecurityView view) {
    // An earlier entry under the same folded path is replaced.
    objects_[text::FoldCase(path)] = Entry{std::string(path), std::move(view)};
}

void FakePathSecurity::FailProtect(std::string_view path, std::uint32_t error) {
    protectErrors_[text::FoldCase(path)] = error;
}
void FakePathSecurity::NotReachedByTree(std::string_view path) { notReachedByTree_[text::FoldCase(path)] = true; }
void FakePathSecurity::IgnoreProtect(std::string_view path) { ignoresProtect_[text::FoldCase(path)] = true; }

void FakePathSecurity::PutFolder(std::string_view path, std::vector<AccessEntry> entries) {
    SecurityView view;
    view.folder = true;
    view.entries = std::move(entries);
    Put(path, std::move(view));
}

void FakePathSecurity::PutFile(std::string_view path, std::vector<AccessEntry> entries) {
    SecurityView view;
    // A view that is not marked as a folder means Protect changes only this object.
    view.entries = std::move(entries);
    Put(path, std::move(view));
}

}  // namespace zamber::fakes
