// Edits of "mimeapps.list": only the lines a change is about move; every
// other line, group and comment of another program's file stays.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "vfs/mime/dravik-vfs-mime-apps-list.h"
#include "vfs/mime/dravik-vfs-mime-list-file.h"

namespace {

// Each row gives the file text before and after one edit, compared as whole strings so that a
// moved blank line or comment shows up too. The written line joins the ids with ";" and ends in
// one, even where the replaced line had none. A missing group goes at the end behind one blank
// line, an empty file gets no such blank line, and a last line without its line end is given one
// first.
TEST(MimeAppsList, SettingADefaultEditsOnlyItsLine) {
  struct Case {
    const char* label;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"no file", "", "[Default Applications]\ntext/plain=b.desktop;a.desktop;\n"},
      {"no such group", "[Added Associations]\nimage/png=x.desktop;",
       "[Added Associations]\nimage/png=x.desktop;\n\n[Default Applications]\ntext/plain=b.desktop;a.desktop;\n"},
      {"the line replaced in its place, a later one of the type dropped",
       "[Default Applications]\ntext/plain=a.desktop\nimage/png=x.desktop;\ntext/plain=c.desktop\n# note\n",
       "[Default Applications]\ntext/plain=b.desktop;a.desktop;\nimage/png=x.desktop;\n# note\n"},
      {"a new line after the group's last entry, before what leads to the next group",
       "# top\n[Default Applications]\nimage/png=x.desktop;\n\n# theirs\n[Removed Associations]\ntext/plain=a.desktop;\n",
       "# top\n[Default Applications]\nimage/png=x.desktop;\ntext/plain=b.desktop;a.desktop;\n\n# theirs\n"
       "[Removed Associations]\ntext/plain=a.desktop;\n"},
      {"a last line without its line end", "[Default Applications]\nimage/png=x.desktop;",
       "[Default Applications]\nimage/png=x.desktop;\ntext/plain=b.desktop;a.desktop;\n"},
      {"an empty group", "[Default Applications]\n[Other]\nk=v\n",
       "[Default Applications]\ntext/plain=b.desktop;a.desktop;\n[Other]\nk=v\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The edit is the same for every row, so the rows differ in the starting text alone. The ids
    // go in as b then a and must come out in that order.
    EXPECT_EQ(dravik_vfs_mime_apps_list_set(c.before, DRAVIK_VFS_MIME_LIST_DEFAULTS_GROUP, "text/plain",
                                            {"b.desktop", "a.desktop"}),
              c.after);
  }
}

// Lines that hold no replaced id are not reformatted: "  text/plain = x.desktop ; " keeps its odd
// spaces.
TEST(MimeAppsList, MergedIdsAreRenamedInTheThreeGroupsOnly) {
  const std::map<std::string, std::string> replaced = {{"old.desktop", "new.desktop"}};
  struct Case {
    const char* label;
    std::string before;
    std::string after;
  };
  // A renamed line keeps its own form: "image/png=old.desktop" gains no closing ";". When the new
  // id is already listed, "new.desktop;old.desktop;" would turn into the same id twice, and one of
  // them is dropped.
  const Case cases[] = {
      {"every group of choices", "[Default Applications]\ntext/plain=old.desktop;x.desktop;\n"
                                 "[Added Associations]\nimage/png=old.desktop\n"
                                 "[Removed Associations]\ntext/html=y.desktop;old.desktop;\n",
       "[Default Applications]\ntext/plain=new.desktop;x.desktop;\n[Added Associations]\nimage/png=new.desktop\n"
       "[Removed Associations]\ntext/html=y.desktop;new.desktop;\n"},
      {"listed twice afterwards: kept once", "[Added Associations]\ntext/plain=new.desktop;old.desktop;\n",
       "[Added Associations]\ntext/plain=new.desktop;\n"},
      {"other groups, comments and untouched lines byte for byte",
       "#old.desktop\n[Other]\nk=old.desktop\n[Default Applications]\n  text/plain = x.desktop ; \n",
       "#old.desktop\n[Other]\nk=old.desktop\n[Default Applications]\n  text/plain = x.desktop ; \n"},
  };
  for (const Case& c : cases) {
    // The label names the row in a failure message, since all rows share one expectation.
    SCOPED_TRACE(c.label);
    EXPECT_EQ(dravik_vfs_mime_apps_list_replace_ids(c.before, replaced), c.after);
  }
}

}  // namespace
