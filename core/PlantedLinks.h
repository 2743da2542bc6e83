#pragma once

#include <QString>

#include <optional>

// In a folder that everyone may write to and that keeps its entries to their owners (sticky, as /tmp),
// another user may plant a symbolic link where this user is about to save, aimed at one of this user's
// files. The kernel refuses to follow such a link (protected_symlinks) unless the user or the folder's
// owner made it; the program applies the same rule itself, since it resolves links of its own accord (a
// file replaced whole is written beside its link's target).
//
// Walks the path as the kernel would, link by link, and returns the reason to give when it meets a link
// the rule refuses; nothing when every link on it may be followed or the path leads nowhere yet.
std::optional<QString> plantedLinkOnPath(const QString& path);
