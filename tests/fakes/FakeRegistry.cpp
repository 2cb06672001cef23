/*
 * Keeps every key in one ordered map, named by the root's number, a bar and the folded path, so a
 * key's subkeys sort right after it and are found with lower_bound and a prefix. Writes and
 * deletes pass readOnly and writesLeft, note any failure for LastWriteError, stamp keys from
 * stampClock and then tell every listener. Reads and enumerations only look the map up and count
 * themselves in the public counters.
 */
#include "fakes/FakeRegistry.h"

#include "common/Text.h"

namespace zamber::fakes {

using platform::RootKey;

namespace {

constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kErrorInvalidHandle = 6;
constexpr std::uint32_t kErrorInvalidParameter = 87;
constexpr std::uint32_t kErrorChildMustBeVolatile = 1021;

// Normalises separators the way the registry does: no leading or trailing
// backslash.
std::string_view StripSlashes(std::string_view s) {
    while (!s.empty() && s.front() == '\\') s.remove_prefix(1);
    while (!s.empty() && s.back() == '\\') s.remove_suffix(1);
    return s;
}

}  // namespace

// "\\Soft\\App\\" on a root whose value is 1 becomes "1|" followed by the folded "Soft\\App".
std::string FakeRegistry::Fold(RootKey root, std::string_view subKey) {
    return std::to_string(static_cast<int>(root)) + "|" + Folded(subKey);
}

std::string FakeRegistry::Folded(std::string_view subKey) { return text::FoldCase(StripSlashes(subKey)); }

int FakeRegistry::Listen(Listener listener) {
    listeners_.emplace(++nextListener_, std::move(listener));
    return nextListener_;
}

void FakeRegistry::StopListening(int id) { listeners_.erase(id); }

bool FakeRegistry::Refused() {
    // With writesLeft 2, two calls pass, the third is refused and leaves -1, and every later call
    // passes again.
    if (writesLeft < 0) return false;
    return writesLeft-- == 0;
}

std::uint64_t FakeRegistry::NextStamp() {
    const std::uint64_t stamp = stampClock;
    // While held, every write takes the same stamp.
    if (!holdStampClock) stampClock += kSecond;
    return stamp;
}

void FakeRegistry::Changed(RootKey root, std::string_view subKey) {
    // Iterating a copy keeps the loop valid when a listener stops listening or starts another one.
    const auto listeners = listeners_;  // a listener may stop listening meanwhile
    for (const auto& [id, listener] : listeners) listener(root, subKey);
}

std::optional<std::string> FakeRegistry::QueryString(RootKey root, std::string_view subKey,
                                                     std::string_view valueName) {
    ++reads;
    // The None root reads as nothing instead of failing.
    if (root == RootKey::None) return std::nullopt;
    const auto k = keys_.find(Fold(root, subKey));
    if (k == keys_.end()) return std::nullopt;
    const auto v = k->second.values.find(text::FoldCase(valueName));
    if (v == k->second.values.end()) return std::nullopt;
    return v->second.data;
}

bool FakeRegistry::SetString(RootKey root, std::string_view subKey, std::string_view valueName,
                             std::string_view value) {
    // Counted before any check, so refused writes count too.
    ++writes;
    if (root == RootKey::None) return Fail(kErrorInvalidHandle);
    if (readOnly || Refused()) return Fail(refusalError);
    const std::string path(StripSlashes(subKey));
    // A key kept only in memory holds no lasting key below it.
    for (auto slash = path.find('\\'); slash != std::string::npos; slash = path.find('\\', slash + 1)) {
        const auto above = keys_.find(Fold(root, path.substr(0, slash)));
        if (above != keys_.end() && above->second.isVolatile && !keys_.contains(Fold(root, path))) {
            return Fail(kErrorChildMustBeVolatile);
        }
    }
    // Create the key and every key above it.
    const std::uint64_t stamp = NextStamp();
    std::size_t pos = 0;
    // Walks every prefix: "a\\b" tries "a", then "a\\b"; keys that exist keep their name and
    // stamp.
    for (;;) {
        const auto next = path.find('\\', pos);
        const std::string prefix = path.substr(0, next);
        auto [it, added] = keys_.try_emplace(Fold(root, prefix));
        if (added) {
            // The component between pos and the next backslash, in the letter case of this first
            // write.
            it->second.name = path.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
            it->second.lastWrite = stamp;
        }
        if (next == std::string::npos) break;
        pos = next + 1;
    }
    Key& key = keys_[Fold(root, path)];
    // The target key is stamped even when it already existed; its existing parents are not.
    key.lastWrite = stamp;
    const std::string folded = text::FoldCase(valueName);
    auto [v, added] = key.values.try_emplace(folded);
    // A new value name keeps the caller's letter case and goes to the end of order; writing an
    // existing name only replaces the data.
    if (added) {
        v->second.name = std::string(valueName);
        key.order.push_back(folded);
    }
    v->second.data = std::string(value);
    // Listeners get the path without outer backslashes, in the caller's case.
    Changed(root, path);
    return true;
}

bool FakeRegistry::DeleteKey(RootKey root, std::string_view subKey) {
    ++writes;
    // An empty path is the root itself, which cannot be deleted.
    if (root == RootKey::None || StripSlashes(subKey).empty()) return Fail(kErrorInvalidParameter);
    if (readOnly || Refused()) return Fail(refusalError);
    const std::string folded = Fold(root, subKey);
    const auto k = keys_.find(folded);
    if (k == keys_.end()) return Fail(kErrorFileNotFound);
    const std::string childPrefix = folded + "\\";
    // The map is sorted, so any subkey is the first entry at or after "path\\".
    const auto child = keys_.lower_bound(childPrefix);
    // Windows refuses a key with subkeys as access denied.
    if (child != keys_.end() && child->first.starts_with(childPrefix)) return Fail(kErrorAccessDenied);
    keys_.erase(k);
    // Deleting a key is a write to its parent.
    if (const auto slash = folded.find_last_of('\\'); slash != std::string::npos) {
        if (const auto parent = keys_.find(folded.substr(0, slash)); parent != keys_.end()) {
            parent->second.lastWrite = NextStamp();
        }
    }
    // Listeners get subKey as passed, outer backslashes included.
    Changed(root, subKey);
    return true;
}

bool FakeRegistry::KeyExists(RootKey root, std::string_view subKey) {
    if (root == RootKey::None) return false;
    // An empty path is the root itself, which exists for every root but None.
    if (StripSlashes(subKey).empty()) return true;
    return keys_.contains(Fold(root, subKey));
}

bool FakeRegistry::CreateVolatileKey(RootKey root, std::string_view subKey) {
    ++writes;
    const std::string path(StripSlashes(subKey));
    // readOnly refuses it but writesLeft does not, and failures here leave LastWriteError as it
    // was.
    if (root == RootKey::None || readOnly || path.empty()) return false;
    const auto slash = path.rfind('\\');
    // Only the direct parent must exist; no keys above are created.
    if (slash != std::string::npos && !keys_.contains(Fold(root, path.substr(0, slash)))) return false;
    auto [it, added] = keys_.try_emplace(Fold(root, path));
    // An existing key stays as it was, volatile or not, and the call still succeeds; no stamp is
    // taken and no listener is told.
    if (added) {
        it->second.name = slash == std::string::npos ? path : path.substr(slash + 1);
        it->second.isVolatile = true;
    }
    return true;
}

bool FakeRegistry::Volatile(RootKey root, std::string_view subKey) const {
    const auto k = keys_.find(Fold(root, subKey));
    return k != keys_.end() && k->second.isVolatile;
}

std::vector<std::string> FakeRegistry::ValueNames(RootKey root, std::string_view subKey) const {
    std::vector<std::string> names;
    const auto k = keys_.find(Fold(root, subKey));
    if (k == keys_.end()) return names;
    // order gives creation order; the check skips names that values no longer holds.
    for (const auto& folded : k->second.order) {
        if (k->second.values.contains(folded)) names.push_back(k->second.values.at(folded).name);
    }
    return names;
}

std::vector<std::string> FakeRegistry::SubKeyNames(RootKey root, std::string_view subKey) const {
    std::vector<std::string> names;
    const std::string base = Fold(root, subKey);
    // For the root itself the base already ends in "|", so no backslash is added.
    const std::string prefix = StripSlashes(subKey).empty() ? base : base + "\\";
    for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.starts_with(prefix); ++it) {
        // Direct children only: no further backslash after the prefix, and not the key itself.
        if (it->first.find('\\', prefix.size()) == std::string::npos && it->first.size() > prefix.size()) {
            names.push_back(it->second.name);
        }
    }
    return names;
}

std::optional<std::vector<platform::SubKeyStamp>> FakeRegistry::SubKeyStamps(RootKey root, std::string_view subKey) {
    ++enumerations;
    // A missing key gives nothing instead of an empty list, so callers can tell missing from
    // empty; the root always enumerates.
    if (root == RootKey::None || (!StripSlashes(subKey).empty() && !KeyExists(root, subKey))) return std::nullopt;
    std::vector<platform::SubKeyStamp> stamps;
    const std::string base = Fold(root, subKey);
    const std::string prefix = StripSlashes(subKey).empty() ? base : base + "\\";
    for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.starts_with(prefix); ++it) {
        if (it->first.find('\\', prefix.size()) == std::string::npos && it->first.size() > prefix.size()) {
            stamps.push_back({it->second.name, it->second.lastWrite});
        }
    }
    return stamps;
}

}  // namespace zamber::fakes
