// Helpers of the resource look-ups shared by the XDG directories and the
// installation's extra search paths.
#pragma once

#include <glib.h>

#include <string>
#include <vector>

namespace velk {

bool ends_with_slash(const char* name);
// A directory when name ends with '/', else a regular file.
bool resource_test(const std::string& path, const char* name);
// Appends the paths below dir (relative, starting with prefix) that match
// pattern; one component per level, '*' and '?' as globs, a final '/'
// matching directories only.
void match_tree(const std::string& dir, const char* pattern, const std::string& prefix,
                std::vector<std::string>& results);
// Keeps the first of equal strings.
void remove_duplicates(std::vector<std::string>& list);
gchar** to_strv(const std::vector<std::string>& list);

}  // namespace velk
