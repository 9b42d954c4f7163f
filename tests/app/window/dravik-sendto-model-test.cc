// The send-to model: the built-in mail entry and the desktop entries of the
// send-to folders, matched against selections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/dravik-file.h"
#include "app/window/dravik-sendto-model.h"
#include "tests/app/core/file-fixture.h"
#include "vfs/apps/dravik-vfs-mime-application.h"

namespace kal::test {
namespace {

// EXTRA goes in unchanged after the Exec line, so it must be whole "Key=value" lines, each with
// its own newline.
std::string entry(const std::string& name, const std::string& exec, const std::string& extra = "") {
  return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + extra;
}

class SendtoModelTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    write_file("home/.local/share/Dravik/sendto/b.desktop", entry("Bee", "true %f"));
    write_file("home/.local/share/Dravik/sendto/a.desktop", entry("User A", "true %F"));
    write_file("home/.local/share/Dravik/sendto/png.desktop", entry("Pictures", "true %U", "MimeType=image/png;\n"));
    // Exec names a program that can be run, so only the failed TryExec lookup can keep this entry
    // out.
    write_file("home/.local/share/Dravik/sendto/gone.desktop",
               entry("Gone", "true %F", "TryExec=/nonexistent/gone-program\n"));
    write_file("home/.local/share/Dravik/sendto/u.desktop", entry("Uploader", "true %U"));
    // The same file name as the user's entry gives the same desktop id; the different Name tells
    // which of the two was taken.
    write_file("usr/share/Dravik/sendto/a.desktop", entry("System A", "true %F"));
    write_file("usr/share/Dravik/sendto/dravik-sendto-email.desktop", entry("Old mail", "true %F"));
    // The entries are on disk before the model is fetched, so the first query can already find
    // them.
    model_ = adopt(dravik_sendto_model_get_default());
  }
  void TearDown() override {
    model_.reset();
    FileTest::TearDown();
  }

  // "id=name" of each handler offered for the files.
  std::vector<std::string> matching(const std::vector<Ref<DravikFile>>& files) {
    // The list borrows the pointers held by FILES, so only its nodes are freed after the call.
    // With no files it stays NULL, which is the "nothing" case.
    GList* list = nullptr;
    for (const auto& file : files) list = g_list_append(list, file.get());
    GList* handlers = dravik_sendto_model_get_matching(model_.get(), list);
    g_list_free(list);
    std::vector<std::string> out;
    for (GList* lp = handlers; lp != nullptr; lp = lp->next) {
      auto* app = DRAVIK_VFS_MIME_APPLICATION(lp->data);
      out.push_back(std::string(dravik_vfs_mime_application_get_desktop_id(app)) + "=" +
                    dravik_vfs_mime_handler_get_name(DRAVIK_VFS_MIME_HANDLER(app)));
    }
    // Each handler comes with a reference to drop. The ids and names were copied into strings
    // before this.
    g_list_free_full(handlers, g_object_unref);
    return out;
  }

  Ref<DravikSendtoModel> model_;
};

// The vectors are compared in order too, and the handlers are expected sorted by desktop id, not
// by name: "User A" comes before "Bee" because a.desktop sorts before b.desktop.
TEST_F(SendtoModelTest, OffersHandlersBySelection) {
  auto text = file_for(make_file("notes.txt", "hello\n"));
  auto png1 = file_for(make_file("one.png"));
  auto png2 = file_for(make_file("two.png"));
  auto trash = file_for("trash:///");
  const std::string mail = "kalmora-sendto-email.desktop=Mail Recipient";
  const std::string up = "u.desktop=Uploader";

  struct Case {
    const char* name;
    std::vector<Ref<DravikFile>> files;
    std::vector<std::string> expected;
  } cases[] = {
      // The user's a.desktop wins over the system one; the old mail entry
      // and the entry whose program is missing never show.
      {"one text file", {text}, {"a.desktop=User A", "b.desktop=Bee", mail, up}},
      // b takes one file only.
      {"a text file and an image", {text, png1}, {"a.desktop=User A", mail, up}},
      {"two images", {png1, png2}, {"a.desktop=User A", mail, "png.desktop=Pictures", up}},
      {"an image", {png1}, {"a.desktop=User A", "b.desktop=Bee", mail, "png.desktop=Pictures", up}},
      // Only a handler that takes URIs is offered for the trash.
      {"in the trash", {trash}, {up}},
      {"an image and the trash", {png1, trash}, {up}},
      {"nothing", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(matching(c.files), c.expected);
  }
}

TEST_F(SendtoModelTest, OneSharedModel) {
  // The fixture still holds its reference here, so equal pointers mean one shared object and not a
  // reused address.
  auto again = adopt(dravik_sendto_model_get_default());
  EXPECT_EQ(again.get(), model_.get());
}

TEST_F(SendtoModelTest, NewEntryAppearsAfterTheFolderChanged) {
  auto text = file_for(make_file("notes.txt", "hello\n"));
  // The four are a, b, the mail entry and u. Asking once before the new file is written makes the
  // fifth a change to a list already handed out.
  ASSERT_EQ(matching({text}).size(), 4u);
  write_file("home/.local/share/Dravik/sendto/c.desktop", entry("Sea", "true %f"));
  EXPECT_TRUE(wait_for([&] { return matching({text}).size() == 5u; }));
  // By id, c.desktop falls between b.desktop and the mail entry, hence index 2. Had the wait
  // failed with four entries, the index would still be valid and the comparison would fail on the
  // mail entry.
  EXPECT_EQ(matching({text})[2], "c.desktop=Sea");
}

}  // namespace
}  // namespace kal::test
