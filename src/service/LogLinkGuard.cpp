/*
 * A Files wrapper that refuses appends, whole-file replacements and renames on a path that is a
 * link, and passes every other call straight through. reported_ holds case-folded paths already
 * reported: Refuse adds a path and writes the event text, and Accepted removes it after an
 * operation succeeds. So a path that is a link again after a success is reported once more.
 */
#include "service/LogLinkGuard.h"

#include "common/Text.h"

namespace zamber::service {

std::string LogLinkGuard::RefusedText(std::string_view path, bool rename) {
    const std::string what = rename ? "Das Protokoll wird nicht umbenannt" : "Das Protokoll wird nicht geschrieben";
    const std::string meanwhile = rename ? "bis dahin wächst LogFile.txt über 10 MB hinaus."
                                         : "bis dahin gehen die Zeilen verloren.";
    return what + ": \"" + std::string(path) +
           "\" ist eine Verknüpfung (ein Analysepunkt oder ein fester Link) und könnte in eine andere Datei "
           "führen. Löschen Sie sie; der Dienst legt die Datei dann neu an, " +
           meanwhile;
}

bool LogLinkGuard::Refuse(std::string_view path, bool rename) {
    if (!files_.IsLink(path)) return false;
    // insert().second is true only for a path not yet in the set; folding makes "Log.txt" and
    // "LOG.TXT" one entry.
    if (reported_.insert(text::FoldCase(path)).second) events_.ShowMessage(RefusedText(path, rename));
    return true;
}

void LogLinkGuard::Accepted(std::string_view path) { reported_.erase(text::FoldCase(path)); }

bool LogLinkGuard::AppendLine(std::string_view path, std::string_view line) {
    if (Refuse(path, false)) return false;
    // A failed write leaves any reported entry in place, so no new message follows.
    if (!files_.AppendLine(path, line)) return false;
    Accepted(path);
    return true;
}

bool LogLinkGuard::RenameFile(std::string_view from, std::string_view to) {
    // If from is a link, to is not checked at all, so a report on to waits until a later rename.
    if (Refuse(from, true) || Refuse(to, true)) return false;
    if (!files_.RenameFile(from, to)) return false;
    Accepted(from);
    Accepted(to);
    return true;
}

bool LogLinkGuard::ReplaceFileText(std::string_view path, std::string_view textValue) {
    if (Refuse(path, false)) return false;
    if (!files_.ReplaceFileText(path, textValue)) return false;
    Accepted(path);
    return true;
}

}  // namespace zamber::service
