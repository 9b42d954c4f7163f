// The homes the bookmarks tests run in: with only the file of GTK 2
// programs ("~/.gtk-bookmarks"), only today's file of GTK 3
// ("$XDG_CONFIG_HOME/gtk-3.0/bookmarks"), or both.
#pragma once

namespace kal::test {

struct BookmarksHome {
  const char* name;
  bool old_file;
  bool new_file;
};

inline constexpr BookmarksHome kBookmarksHomes[] = {
    {"only the old file", true, false},
    {"only the new file", false, true},
    {"both", true, true},
};

}  // namespace kal::test
