// The list files' reader: only the table group is the table, every other
// group comes back as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vfs/mime/dravik-vfs-mime-list-file.h"

namespace {

// Whatever the parser hands out is flattened into two strings, so one comparison per string checks
// the content and the order together.
TEST(MimeListFile, OnlyTheTableGroupIsTheTableAndTheOthersStayAsRead) {
  struct Case {
    const char* label;
    std::string text;
    const char* group;
    std::string entries;  // "type=id,id" per entry, one per line
    std::string others;
  };
  // 5000 empty ids in front of one real id make a line of more than 5000 bytes. The expected
  // answer is b.desktop alone, which needs the line read in one piece and the empty ids dropped.
  const std::string long_ids = std::string(5000, ';') + "b.desktop";
  const Case cases[] = {
      {"no heading", "text/plain=a.desktop\n", DRAVIK_VFS_MIME_LIST_DEFAULTS_GROUP, "text/plain=a.desktop\n", ""},
      {"the other groups",
       "[Default Applications]\ntext/plain=a.desktop\n\n[Added Associations]\ntext/html=c.desktop;\n# theirs\n\n"
       "[Removed Associations]\ntext/plain=b.desktop;\n",
       DRAVIK_VFS_MIME_LIST_DEFAULTS_GROUP, "text/plain=a.desktop\n",
       "[Added Associations]\ntext/html=c.desktop;\n# theirs\n\n[Removed Associations]\ntext/plain=b.desktop;\n"},
      {"table group after another, heading indented",
       "[Added Associations]\ntext/html=c.desktop;\n  [Default Applications]\nimage/png=a.desktop\n",
       DRAVIK_VFS_MIME_LIST_DEFAULTS_GROUP, "image/png=a.desktop\n", "[Added Associations]\ntext/html=c.desktop;\n"},
      {"table group twice, the later line wins",
       "[Default Applications]\ntext/plain=a.desktop\n[X]\nk=v\n[Default Applications]\ntext/plain=b.desktop\n",
       DRAVIK_VFS_MIME_LIST_DEFAULTS_GROUP, "text/plain=a.desktop\ntext/plain=b.desktop\n", "[X]\nk=v\n"},
      {"last line without a newline", "[Default Applications]\n[X]\nk=v", DRAVIK_VFS_MIME_LIST_DEFAULTS_GROUP, "",
       "[X]\nk=v\n"},
      {"the cache's group", "[MIME Cache]\ntext/plain=a.desktop;b.desktop;\n[Default Applications]\nimage/png=c\n",
       DRAVIK_VFS_MIME_LIST_CACHE_GROUP, "text/plain=a.desktop,b.desktop\n", "[Default Applications]\nimage/png=c\n"},
      {"a long line is one line", "[Default Applications]\ntext/plain=" + long_ids + "\n",
       DRAVIK_VFS_MIME_LIST_DEFAULTS_GROUP, "text/plain=b.desktop\n", ""},
      {"lines that are no entries",
       "[Default Applications]\n# c\nText/plain=a\n9x/y=a\ntext/plain = a\nnotatype=a\ntext/plain=;;\n"
       "text/x-a=a;\xc3\xa9\ntext/x-b=a;;b c\n",
       DRAVIK_VFS_MIME_LIST_DEFAULTS_GROUP, "text/x-a=a\ntext/x-b=a,b\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string entries;
    std::string others;
    // The callback also runs for a repeated type: the case with two table groups gives a.desktop
    // and then b.desktop. The parser does not merge them, so the later line wins only if the
    // caller lets it replace the earlier one.
    dravik_vfs_mime_list_parse(
        c.text, c.group,
        [&entries](const std::string& type, std::vector<std::string>& ids) {
          entries += type + "=";
          // The comma goes between ids, so an empty id would show up as two commas: "a;;b c" must
          // come out as "a,b".
          for (size_t i = 0; i < ids.size(); ++i) entries += (i ? "," : "") + ids[i];
          entries += "\n";
        },
        &others);
    EXPECT_EQ(entries, c.entries);
    // A blank line at the end of another group is kept, one at the end of the table group is not
    // handed back, and an unfinished last line "k=v" comes back with a newline.
    EXPECT_EQ(others, c.others);
  }
}

}  // namespace
