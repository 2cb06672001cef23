/*
 * Holds a registry in memory for staging, and wraps the real registry in a write guard.
 * StagingRegistry keeps an ordered map from a folded "root|path" to that key's values by folded
 * name. Lookups therefore ignore letter case, and a key's subkeys sort directly after "path\".
 * WriteGuard forwards each call to the inner registry; once armed, it records the first failed
 * write and its error and refuses every later write.
 */
#include "ctl/StagingRegistry.h"

#include "common/Text.h"

namespace zamber::ctl {

std::string StagingRegistry::KeyOf(platform::RootKey root, std::string_view subKey) {
    // Joins the root's enum value and the folded path with "|", so "A\B" and "a\b" under one root
    // give the same map key.
    return std::to_string(static_cast<int>(root)) + "|" + text::FoldCase(subKey);
}

std::optional<std::string> StagingRegistry::QueryString(platform::RootKey root, std::string_view subKey,
                                                        std::string_view valueName) {
    const auto key = keys_.find(KeyOf(root, subKey));
    if (key == keys_.end()) return std::nullopt;
    const auto value = key->second.find(text::FoldCase(valueName));
    if (value == key->second.end()) return std::nullopt;
    return value->second;
}

bool StagingRegistry::SetString(platform::RootKey root, std::string_view subKey, std::string_view valueName,
                                std::string_view value) {
    // A missing root or an empty path is refused. The loop creates each ancestor: for "A\B\C" it
    // adds "A" and "A\B", and try_emplace leaves an existing key's values untouched.
    if (root == platform::RootKey::None || subKey.empty()) return false;
    // The key and every key above it.
    for (std::size_t pos = subKey.find('\\'); pos != std::string_view::npos; pos = subKey.find('\\', pos + 1)) {
        keys_.try_emplace(KeyOf(root, subKey.substr(0, pos)));
    }
    keys_[KeyOf(root, subKey)][text::FoldCase(valueName)] = std::string(value);
    return true;
}

bool StagingRegistry::DeleteKey(platform::RootKey root, std::string_view subKey) {
    const std::string key = KeyOf(root, subKey);
    const auto it = keys_.find(key);
    if (it == keys_.end()) return false;
    // A key with subkeys stays, as in the registry.
    const auto child = keys_.lower_bound(key + "\\");
    if (child != keys_.end() && child->first.starts_with(key + "\\")) return false;
    keys_.erase(it);
    return true;
}

bool StagingRegistry::KeyExists(platform::RootKey root, std::string_view subKey) {
    return keys_.contains(KeyOf(root, subKey));
}

bool WriteGuard::Note(bool ok) {
    // Before Arm, the inner result passes through and nothing is noted.
    if (!armed_) return ok;
    if (ok) {
        wrote_ = true;
    } else if (!failed_) {
        failed_ = true;
        failureError_ = inner_.LastWriteError();
    }
    return ok;
}

bool WriteGuard::SetString(platform::RootKey root, std::string_view subKey, std::string_view valueName,
                           std::string_view value) {
    if (armed_ && failed_) return false;
    return Note(inner_.SetString(root, subKey, valueName, value));
}

bool WriteGuard::DeleteKey(platform::RootKey root, std::string_view subKey) {
    if (armed_ && failed_) return false;
    // A key that is already absent returns true without Note, so it does not count as something
    // written.
    if (!inner_.KeyExists(root, subKey)) return true;
    return Note(inner_.DeleteKey(root, subKey));
}

}  // namespace zamber::ctl
