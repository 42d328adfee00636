// Where a path leads on disk: its symbolic links followed, and the spelling a file system that
// folds letter case gives each of its folders. On such a file system (FAT, exFAT) "game" and
// "GAME" reach one folder, yet may report two inodes; the spelling the folder's parent lists is
// the one name both are known by, so locks and rules compare that.
#pragma once

#include <string>

namespace kudlen {

// The folder part of `path` ("." for a bare name, "/" for a name in the root).
std::string DirOf(const std::string& path);
// The last name of `path`.
std::string BaseOf(const std::string& path);

// Where `path` leads: its links followed, one after the other, as far as they go (to an entry
// that is not a link, or to a name that is not there yet).
std::string FollowLinks(std::string path);

// The folder `folder` as one name whatever spelling or link reached it: its real path, each name
// in it as its parent lists it when the parent lists no entry of exactly that name but one of
// another letter case (a folder reached in another case on a file system that folds case).
// Empty when the folder cannot be resolved.
std::string FolderOnDisk(const std::string& folder);

}  // namespace kudlen
