#include "files/link_paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace kudlen {

std::string DirOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char link[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
    if (n <= 0) break;
    const std::string to(link, size_t(n));
    path = to[0] == '/' ? to : DirOf(path).append("/").append(to);
  }
  return path;
}

namespace {

// The spelling `parent` lists for `name`: `name` itself when listed so (or when the parent cannot
// be listed), else the one entry that matches it in another case.
std::string ListedSpelling(const std::string& parent, const std::string& name) {
  DIR* d = opendir(parent.c_str());
  if (!d) return name;
  std::string other;
  bool exact = false;
  while (dirent* e = readdir(d)) {
    if (name == e->d_name) {
      exact = true;
      break;
    }
    if (other.empty() && strcasecmp(name.c_str(), e->d_name) == 0) other = e->d_name;
  }
  closedir(d);
  return exact || other.empty() ? name : other;
}

}  // namespace

std::string FolderOnDisk(const std::string& folder) {
  char real[PATH_MAX];
  if (!realpath(folder.empty() ? "." : folder.c_str(), real)) return "";
  const std::string path = real;
  std::string spelled;
  size_t start = 1;
  while (start < path.size()) {
    const size_t end = path.find('/', start);
    const std::string name = path.substr(start, end == std::string::npos ? end : end - start);
    const std::string parent = spelled.empty() ? "/" : spelled;
    // A folder whose name reaches nothing in the other letter case lies on a file system that
    // keeps case apart, where the name real path gives is the one listed: one status instead of
    // a reading of the parent (a large one, such as a home folder, on every start).
    std::string flipped = name;
    for (char& c : flipped) {
      if (c >= 'a' && c <= 'z')
        c = char(c - 'a' + 'A');
      else if (c >= 'A' && c <= 'Z')
        c = char(c - 'A' + 'a');
    }
    struct stat st;
    std::string other = spelled;
    other.append("/").append(flipped);
    const bool kept_apart = flipped == name || (lstat(other.c_str(), &st) != 0 && errno == ENOENT);
    spelled += "/" + (kept_apart ? name : ListedSpelling(parent, name));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return spelled.empty() ? "/" : spelled;
}

}  // namespace kudlen
