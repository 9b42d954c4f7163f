// Saving the custom actions: what is written, and that a failed save or a
// file that could not be read to its end never loses anything.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "config/kal-holders.h"
#include "config/velk-resource.h"
#include "extensions-api/dravikx-menu-provider.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "extensions/dravik-builtin-extensions.h"
#include "extensions/uca/dravik-uca-model-private.h"
#include "extensions/uca/dravik-uca-model.h"
#include "tests/support/kal-test-env.h"

namespace {

// Drives the actions model through load, update and save, and judges the result by the bytes left
// in the actions file. target() gives the path that both the tests and the save use, and
// write_target() puts the input there. SetUp also starts the default provider factory, whose
// provider holds the shared model. Tests that need a clean model make their own with
// _dravik_uca_model_new(), while the test of a partly read file uses the shared one and so has to
// release the factory first.
class UcaModelTest : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    dravik_builtin_extensions_register();
    factory_ = dravikx_provider_factory_get_default();
    // The list itself is not needed. Asking for it makes the factory bring up its menu providers,
    // and only the list's own references are dropped here.
    GList* providers = dravikx_provider_factory_list_providers(factory_, DRAVIKX_TYPE_MENU_PROVIDER);
    g_list_free_full(providers, g_object_unref);
  }
  void TearDown() override {
    // Our own reference goes before the default one is released, and both go while the test's home
    // folder is still set up.
    g_object_unref(factory_);
    dravikx_provider_factory_release_default();
    HomeTest::TearDown();
  }
  std::string target() const {
    kal::GChars location(velk_resource_save_location(VELK_RESOURCE_CONFIG, "Dravik/uca.xml", TRUE));
    return location.get();
  }
  void write_target(const std::string& contents) const {
    // A failing ASSERT leaves only this helper, so the calling test is marked as failed but runs
    // on.
    ASSERT_TRUE(g_file_set_contents(target().c_str(), contents.c_str(), gssize(contents.size()), nullptr));
  }
  DravikxProviderFactory* factory_ = nullptr;
};

TEST_F(UcaModelTest, SaveWritesTheFormatAndReadsBackEveryRow) {
  auto model = kal::adopt(_dravik_uca_model_new());
  GtkTreeIter iter;
  dravik_uca_model_append(model.get(), &iter);
  // The name and command carry characters that XML must escape. The patterns show that blanks
  // around each entry are trimmed while the empty middle entry stays, so " *.txt ; ;*.doc" is
  // saved as "*.txt;;*.doc".
  dravik_uca_model_update(model.get(), &iter, "A & <B>", "desc", "gtk-open", "x \"%f\"", " *.txt ; ;*.doc",
                          DravikUcaTypes(DRAVIK_UCA_TYPE_DIRECTORIES | DRAVIK_UCA_TYPE_VIDEO_FILES));
  // This row is never updated, so it shows what a fresh row saves: five empty elements and no file
  // kinds.
  dravik_uca_model_append(model.get(), &iter);
  kal::Error error;
  ASSERT_TRUE(dravik_uca_model_save(model.get(), error.out())) << error.message();
  EXPECT_EQ(read_file(target()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions><action><icon>gtk-open</icon>"
            "<name>A &amp; &lt;B&gt;</name><command>x &quot;%f&quot;</command><description>desc</description>"
            "<patterns>*.txt;;*.doc</patterns><directories/><video-files/></action><action><icon></icon><name></name>"
            "<command></command><description></description><patterns></patterns></action></actions>\n");
  auto xmllint = kal::test::run_command({"xmllint", "--noout", target()});
  EXPECT_EQ(xmllint.status, 0) << xmllint.err;

  auto again = kal::adopt(_dravik_uca_model_new());
  ASSERT_TRUE(_dravik_uca_model_load_from_file(again.get(), target().c_str(), error.out())) << error.message();
  // This overwrites the first file with what was read from it. Only the row count and
  // well-formedness are checked, as the reader may fill in defaults: the probe's reader table
  // shows empty patterns coming back as "*".
  ASSERT_TRUE(dravik_uca_model_save(again.get(), error.out()));
  EXPECT_EQ(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(again.get()), nullptr), 2);
  auto xmllint2 = kal::test::run_command({"xmllint", "--noout", target()});
  EXPECT_EQ(xmllint2.status, 0);
}

// What the reader keeps beyond the edited fields, read, optionally renamed
// (as the dialog does, through an update of every field) and saved under
// the C locale.
TEST_F(UcaModelTest, SaveWritesBackWhatTheReaderKept) {
  // No input has a patterns element, and each is saved with "*". An untranslated name is written
  // empty only if the action had no name at all; with just a French one, no empty name is added.
  struct Case {
    const char* name;
    const char* action;   // as read
    const char* renamed;  // the new name, or nullptr for no edit
    const char* saved;    // as written
  } cases[] = {
      {"translations of other languages only, no edit",
       "<action><name xml:lang=\"fr\">Compresser</name><command>c</command></action>", nullptr,
       "<action><icon></icon><name xml:lang=\"fr\">Compresser</name><command>c</command>"
       "<description></description><patterns>*</patterns></action>"},
      {"translations of other languages only, named in the dialog",
       "<action><name xml:lang=\"fr\">Compresser</name><command>c</command></action>", "Pack",
       "<action><icon></icon><name>Pack</name><name xml:lang=\"fr\">Compresser</name><command>c</command>"
       "<description></description><patterns>*</patterns></action>"},
      {"the untranslated name edited, translations kept",
       "<action><name xml:lang=\"de\">Packen</name><name>Compress</name><command>c</command></action>", "Zip",
       "<action><icon></icon><name xml:lang=\"de\">Packen</name><name>Zip</name><command>c</command>"
       "<description></description><patterns>*</patterns></action>"},
      {"startup notification and an unknown element with attributes and entities",
       "<action><startup-notify/><command>c</command><x-new a=\"1 &amp; 2\"><y/>t &lt; u</x-new></action>", nullptr,
       "<action><icon></icon><name></name><command>c</command><description></description><patterns>*</patterns>"
       "<startup-notify/><x-new a=\"1 &amp; 2\"><y/>t &lt; u</x-new></action>"},
      // Inside a known element there is nowhere to keep it.
      {"an unknown element inside a name is dropped",
       "<action><name>A<b>bold</b>Z</name><command>c</command></action>", nullptr,
       "<action><icon></icon><name>AZ</name><command>c</command><description></description>"
       "<patterns>*</patterns></action>"},
  };
  // Input and expected text share this head, so the table holds just the action element.
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_target(head + c.action + "</actions>\n");
    auto model = kal::adopt(_dravik_uca_model_new());
    kal::Error error;
    ASSERT_TRUE(_dravik_uca_model_load_from_file(model.get(), target().c_str(), error.out())) << error.message();
    GtkTreeIter iter;
    ASSERT_TRUE(gtk_tree_model_get_iter_first(GTK_TREE_MODEL(model.get()), &iter));
    // The update replaces all fields, so the command "c" has to be passed again or it would be
    // lost. Null patterns are still saved as "*".
    if (c.renamed != nullptr)
      dravik_uca_model_update(model.get(), &iter, c.renamed, nullptr, nullptr, "c", nullptr, DravikUcaTypes(0));
    ASSERT_TRUE(dravik_uca_model_save(model.get(), error.out())) << error.message();
    EXPECT_EQ(read_file(target()), head + c.saved + "</actions>\n");
  }
}

// A file size limit below the new file's size: the write fails, the old
// file stays as it was and no temporary file is left.
TEST_F(UcaModelTest, FailedWriteLeavesTheOldFileByteIdentical) {
  const std::string old = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions></actions>\n";
  write_target(old);
  // The size limit and the ignored signal belong to a whole process, so they are set in a child
  // and the test runner keeps its own.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ kills a process that writes past the limit. Ignored, it lets the write
    // fail with an error that the save can report.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {200, 200};
    setrlimit(RLIMIT_FSIZE, &limit);
    DravikUcaModel* model = _dravik_uca_model_new();
    GtkTreeIter iter;
    dravik_uca_model_append(model, &iter);
    // The name alone is 1000 bytes, far over the 200 allowed, so the new file cannot fit.
    std::string big(1000, 'x');
    dravik_uca_model_update(model, &iter, big.c_str(), nullptr, nullptr, "x", nullptr, DravikUcaTypes(0));
    GError* error = nullptr;
    gboolean saved = dravik_uca_model_save(model, &error);
    // Exit code 0 means the save failed with a file error, 1 that it succeeded, 2 that it failed
    // with another error or none. _exit() keeps the child from running on into the parent's checks
    // and the remaining tests.
    _exit(saved ? 1 : error != nullptr && error->domain == G_FILE_ERROR ? 0 : 2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // WIFEXITED is tested first, so a child killed by a signal counts as a failure too.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(read_file(target()), old);
  GDir* dir = g_dir_open(kal::GChars(g_path_get_dirname(target().c_str())).get(), 0, nullptr);
  int entries = 0;
  while (g_dir_read_name(dir) != nullptr) ++entries;
  g_dir_close(dir);
  // g_dir_read_name() leaves out "." and "..", so the one entry is uca.xml itself.
  EXPECT_EQ(entries, 1);
}

TEST_F(UcaModelTest, FileReadPartlyIsKeptByTheNextSave) {
  const std::string broken =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions><action><name>1</name></action><action><na";
  write_target(broken);
  // The factory's provider holds the shared model, read before the file
  // was there: let it go so the model is read again.
  g_object_unref(factory_);
  dravikx_provider_factory_release_default();
  // TearDown drops a reference through factory_, so it needs a new one here.
  factory_ = dravikx_provider_factory_get_default();
  // The capture has to be in place before the next line, since reading the file is what logs the
  // warning.
  kal::test::LogCapture log;
  auto model = kal::adopt(dravik_uca_model_get_default());
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING, "uca.xml.broken"), 1) << log.dump();
  // The first action was complete and is kept; the second is cut off inside a tag and gives no
  // row.
  EXPECT_EQ(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(model.get()), nullptr), 1);
  kal::Error error;
  ASSERT_TRUE(dravik_uca_model_save(model.get(), error.out())) << error.message();
  EXPECT_EQ(read_file(target() + ".broken"), broken);
  // Only the first save keeps it.
  ASSERT_TRUE(dravik_uca_model_save(model.get(), error.out()));
  EXPECT_FALSE(g_file_test((target() + ".broken-2").c_str(), G_FILE_TEST_EXISTS));
}

}  // namespace
