// Files inside a folder that is checked once and then used by its descriptor: a folder swapped
// for a link or another folder between a check and an open by name cannot lead the file
// elsewhere. Safe inside a signal handler (nothing but system calls on the caller's buffers).
#pragma once

#include <sys/types.h>

namespace tq780 {

// Opens the folder `folder` (not through a link at its last step) when it is this user's or
// root's and, if everyone may write to it, sticky. -1 with errno otherwise; `refused` (when
// given) tells a folder of someone else's from one that could not be opened.
int OpenTrustedFolder(const char* folder, bool* refused = nullptr);

// Opens the file `path` names inside its trusted folder (the working folder for a bare name),
// never through a link: openat with O_NOFOLLOW, O_NOCTTY and O_CLOEXEC added to `flags`.
// -1 with errno; `folderFd` (when given) keeps the folder open for the caller to close.
int OpenInTrustedFolder(const char* path, int flags, mode_t mode, bool* refused = nullptr,
                        int* folderFd = nullptr);

}  // namespace tq780
