// Files the game writes live in a folder another program may reach too (a shared /tmp, a planted
// link). Every write goes through here: a link where the file should be is refused, the bytes go
// to a fresh file beside it, reach the disk, and take the name in one rename, so a reader sees the
// old file or the new one, never half of one, and never writes through someone else's link.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace twig {

// Replaces (or makes) `path` with `bytes`. False, with the reason in `why`, when `path` is a link
// or not a plain file, or the bytes cannot be written; the old file is then as it was.
bool writeFileReplacing(const std::string& path, const std::string& bytes, std::string* why = nullptr,
                        unsigned mode = 0600);

enum class NewFile { Written, Taken, Failed };
// Makes `path` with `bytes` only when the name is free (a file or link already there is Taken and
// never touched); the file appears whole or not at all.
NewFile writeFileNew(const std::string& path, const std::string& bytes, std::string* why = nullptr,
                     unsigned mode = 0644);

// The bytes of a plain file, not read through a link, at most maxBytes long; nothing otherwise.
std::optional<std::string> readFileNoLinks(const std::string& path, size_t maxBytes);

// True when nothing is at `path` or it is a plain file (a link, even to a plain file, is not).
bool isPlainFileOrAbsent(const std::string& path);

// A folder this user may keep its files in: made (mode 0700, parents too) when missing; refused
// when it, or the link that names it, belongs to another user, or when group or others may write
// into it. False with the reason in `why`.
bool ensurePrivateFolder(const std::string& path, std::string* why = nullptr);
// The same, telling a folder that cannot be had (not made, not a folder: the game goes on without
// it) from one that another user could reach into (never to be used).
enum class FolderState { Private, Unusable, NotPrivate };
FolderState makePrivateFolder(const std::string& path, std::string* why = nullptr);

}  // namespace twig
