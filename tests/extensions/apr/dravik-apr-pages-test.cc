// The advanced property pages: which file gets which page, the page base's
// "file-changed", the launcher page's fields by entry type and what a save
// changes in the file (one key, in the user's language, through the
// layer's writer), and the image page's rows on real JPEG and PNG files.
// The probe runs where the environment of the process matters (the user's
// language, a file-size limit, an unprivileged user).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/core/dravik-file.h"
#include "app/core/dravik-value-transforms.h"
#include "config/kal-holders.h"
#include "extensions-api/dravikx-property-page-provider.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "extensions/apr/dravik-apr-abstract-page.h"
#include "extensions/apr/dravik-apr-desktop-page.h"
#include "extensions/apr/dravik-apr-image-page.h"
#include "extensions/dravik-builtin-extensions.h"
#include "tests/app/app-gui-util.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "vfs/dravik-vfs-init.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

using kal::test::CommandResult;
using kal::test::probe_program;
using kal::test::run_command;

// The comment line, the unknown key, the translations and the second group are there to be lost:
// the save tests compare the whole file with this text plus the expected edits. "Name" and "Exec"
// occur in both groups, so an edit that hits the wrong group shows up too.
const char kLauncher[] =
    "[Desktop Entry]\n"
    "# kept comment\n"
    "Type=Application\n"
    "Name=Tool\n"
    "GenericName=Thing\n"
    "GenericName[de]=Ding\n"
    "Comment=Hello\n"
    "Comment[de]=Hallo\n"
    "Comment[fr]=Bonjour\n"
    "Exec=tool %U\n"
    "Icon=tool\n"
    "X-Unknown-Key=kept\n"
    "\n"
    "[Desktop Action Extra]\n"
    "Name=Extra\n"
    "Exec=tool --extra\n";

// Holds the advanced pages' provider and every page a test asked for. Pages are handed to tests as
// plain pointers that stay valid until TearDown, so a test must not release them itself.
class AprPagesTest : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    // A skip returns from SetUp at once, yet GoogleTest still runs TearDown, which then finds no
    // pages, no provider and the VFS flag still false.
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    dravik_vfs_init();
    vfs_up_ = true;
    dravik_register_value_transforms();
    dravik_builtin_extensions_register();
    // The built-in extensions are registered before the factory is asked for providers. The wanted
    // one is picked by type name, since the list holds the property page providers of every
    // extension.
    DravikxProviderFactory* factory = dravikx_provider_factory_get_default();
    GList* providers = dravikx_provider_factory_list_providers(factory, DRAVIKX_TYPE_PROPERTY_PAGE_PROVIDER);
    // Takes a reference of its own, because the list's references are dropped right after the
    // loop.
    for (GList* l = providers; l != nullptr; l = l->next)
      if (g_str_equal(G_OBJECT_TYPE_NAME(l->data), "DravikAprProvider")) provider_ = kal::ref(G_OBJECT(l->data));
    g_list_free_full(providers, g_object_unref);
    g_object_unref(factory);
    ASSERT_TRUE(provider_);
  }
  // Releases in the reverse order of SetUp: pages first, as they may still hold files, then the
  // provider, and only then the VFS below them.
  void TearDown() override {
    for (GtkWidget* page : pages_) {
      // Destroying makes the widget let go of what it uses; the unref then gives back the
      // reference kept since pages_for.
      gtk_widget_destroy(page);
      g_object_unref(page);
    }
    pages_.clear();
    provider_.reset();
    if (vfs_up_) dravik_vfs_shutdown();
    HomeTest::TearDown();
  }

  // On failure the test is marked as failed but goes on, and the caller gets an empty reference.
  static kal::Ref<DravikFile> file_for(const std::string& uri_or_path) {
    kal::Error error;
    auto file = kal::adopt(dravik_file_get_for_uri(uri_or_path.c_str(), error.out()));
    EXPECT_TRUE(file) << uri_or_path << ": " << (error ? error.message() : "");
    return file;
  }

  // The pages offered for the files, kept until the end of the test.
  std::vector<GtkWidget*> pages_for(const std::vector<std::string>& names) {
    // The list passed to the provider only borrows its files, so this vector keeps them alive
    // during the call. It lets go of them on return, and from then on a page lives on its own
    // references.
    std::vector<kal::Ref<DravikFile>> files;
    GList* list = nullptr;
    for (const auto& name : names) {
      files.push_back(file_for(name));
      list = g_list_append(list, files.back().get());
    }
    GList* pages = dravikx_property_page_provider_get_pages(DRAVIKX_PROPERTY_PAGE_PROVIDER(provider_.get()), list);
    g_list_free(list);
    std::vector<GtkWidget*> result;
    for (GList* l = pages; l != nullptr; l = l->next) {
      result.push_back(GTK_WIDGET(l->data));
      // The references that came with the list move to the fixture; g_list_free below frees only
      // the list's nodes.
      pages_.push_back(GTK_WIDGET(l->data));
    }
    g_list_free(pages);
    return result;
  }

  // For tests that need a single page. A wrong number fails the test without ending it, so callers
  // check for null before they use the result.
  GtkWidget* one_page(const std::string& name) {
    auto pages = pages_for({name});
    EXPECT_EQ(pages.size(), 1u) << name;
    return pages.empty() ? nullptr : pages[0];
  }

  // Makes a 3x2 picture whose format follows from the file's extension, then writes the given
  // tags. A failed assertion in here ends only this helper, not the test that called it.
  void make_image(const std::string& file, const std::vector<std::string>& exif = {}) {
    std::string convert = g_file_test("/usr/bin/convert", G_FILE_TEST_IS_EXECUTABLE) ? "/usr/bin/convert" : "convert";
    CommandResult made = run_command({convert, "-size", "3x2", "xc:blue", file});
    ASSERT_EQ(made.status, 0) << made.err;
    if (exif.empty()) return;
    // With -n exiftool takes the values as raw numbers, so a flash value of 25 is stored as 25 and
    // not looked up as a phrase. Without -overwrite_original it would leave a backup copy beside
    // the picture.
    std::vector<std::string> argv = {"exiftool", "-q", "-q", "-overwrite_original", "-n"};
    argv.insert(argv.end(), exif.begin(), exif.end());
    argv.push_back(file);
    CommandResult tagged = run_command(argv);
    ASSERT_EQ(tagged.status, 0) << tagged.err;
  }

  // Runs the page code in a process of its own, so a test can choose the language or the encoding
  // for it without touching the environment of the test process.
  CommandResult probe(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv{probe_program(), "property-pages"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_command(argv, env);
  }

  kal::Ref<GObject> provider_;
  std::vector<GtkWidget*> pages_;
  bool vfs_up_ = false;
};

TEST_F(AprPagesTest, PagesByKindOfFile) {
  const std::string launcher = write_file("home/tool.desktop", kLauncher);
  // An entry whose name also says image: the entry's type wins.
  const std::string tricky = write_file("home/photo.png.desktop", kLauncher);
  const std::string png = path("home/pic.png");
  make_image(png);
  const std::string text = write_file("home/notes.txt", "plain words\n");
  g_mkdir_with_parents(path("home/folder").c_str(), 0755);

  // Two files together give no page even though each alone would, and the launcher comes second
  // there, so neither position nor kind decides.
  const struct {
    const char* name;
    std::vector<std::string> files;
    const char* type;  // NULL: no page
  } cases[] = {
      {"launcher", {launcher}, "DravikAprDesktopPage"},
      {"launcher named like an image", {tricky}, "DravikAprDesktopPage"},
      {"PNG", {png}, "DravikAprImagePage"},
      {"text", {text}, nullptr},
      {"folder", {path("home/folder")}, nullptr},
      {"two files", {png, launcher}, nullptr},
      {"trash", {"trash:///"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto pages = pages_for(c.files);
    if (c.type == nullptr) {
      EXPECT_TRUE(pages.empty());
      continue;
    }
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_STREQ(G_OBJECT_TYPE_NAME(pages[0]), c.type);
    DravikxFileInfo* shown = dravik_apr_abstract_page_get_file(DRAVIK_APR_ABSTRACT_PAGE(pages[0]));
    auto expected = file_for(c.files[0]);
    // Compares pointers, not names: asking again for a URI while the page holds its file is
    // expected to give the very same object.
    EXPECT_EQ(shown, DRAVIKX_FILE_INFO(expected.get()));
  }
}

// Follows two counters through each step. Setting the same file moves neither, a change of the
// file moves only "file-changed", setting null moves only "notify::file", and setting a file again
// moves both, which makes two of each at the end.
TEST_F(AprPagesTest, FileChangedOncePerNewFileAndOnEveryChange) {
  const std::string png = path("home/pic.png");
  make_image(png);
  GtkWidget* page = one_page(png);
  ASSERT_NE(page, nullptr);
  int emitted = 0;
  int notified = 0;
  // The connection is swapped so that the handler gets the counter's address as its first
  // argument; the plus sign turns the lambda into the plain function pointer that G_CALLBACK
  // needs.
  g_signal_connect_swapped(page, "file-changed", G_CALLBACK(+[](int* n) { ++*n; }), &emitted);
  g_signal_connect_swapped(page, "notify::file", G_CALLBACK(+[](int* n) { ++*n; }), &notified);
  auto file = file_for(png);
  auto* abstract_page = DRAVIK_APR_ABSTRACT_PAGE(page);

  dravik_apr_abstract_page_set_file(abstract_page, DRAVIKX_FILE_INFO(file.get()));
  EXPECT_EQ(emitted, 0) << "the shown file again";
  EXPECT_EQ(notified, 0);
  dravikx_file_info_changed(DRAVIKX_FILE_INFO(file.get()));
  EXPECT_EQ(emitted, 1);
  dravik_apr_abstract_page_set_file(abstract_page, nullptr);
  EXPECT_EQ(emitted, 1);
  EXPECT_EQ(notified, 1);
  dravikx_file_info_changed(DRAVIKX_FILE_INFO(file.get()));
  EXPECT_EQ(emitted, 1) << "no longer listening";
  g_object_set(page, "file", file.get(), nullptr);
  EXPECT_EQ(emitted, 2);
  EXPECT_EQ(notified, 2);

  kal::test::LogCapture log;
  // A widget is passed where a file belongs, through a raw cast because the checked cast macro
  // would log a warning of its own. The setter must refuse it with one critical message. The text
  // is the checked expression itself, so renaming the parameter in the setter breaks this line.
  dravik_apr_abstract_page_set_file(abstract_page, reinterpret_cast<DravikxFileInfo*>(page));
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL, "file == NULL || DRAVIKX_IS_FILE_INFO (file)"), 1) << log.dump();
  EXPECT_EQ(dravik_apr_abstract_page_get_file(nullptr), nullptr);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL, "DRAVIK_APR_IS_ABSTRACT_PAGE (abstract_page)"), 1) << log.dump();
}

TEST_F(AprPagesTest, LauncherFieldsByEntryType) {
  // The flags name the fields that depend on the entry's type; description and comment show for
  // each of these. An entry without a type is treated as an application.
  const struct {
    const char* name;
    const char* contents;
    const char* tab;
    bool command, url, options;
  } cases[] = {
      {"application", "[Desktop Entry]\nType=Application\nExec=a\nTerminal=true\n", "Launcher", true, false, true},
      {"no type", "[Desktop Entry]\nName=x\nExec=a\n", "Launcher", true, false, true},
      {"link", "[Desktop Entry]\nType=Link\nURL=http://example.org/\n", "Link", false, true, false},
      {"directory", "[Desktop Entry]\nType=Directory\nName=d\n", "Directory", false, false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The files are numbered e0 to e3 in the order of the table, and the check after the loop
    // opens e0 again, so the application case has to stay first.
    const std::string file = write_file("home/e" + std::to_string(n++) + ".desktop", c.contents);
    GtkWidget* page = one_page(file);
    ASSERT_NE(page, nullptr);
    auto* desktop = DRAVIK_APR_DESKTOP_PAGE(page);
    EXPECT_STREQ(dravikx_property_page_get_label(DRAVIKX_PROPERTY_PAGE(page)), c.tab);
    EXPECT_TRUE(ruk_widget_is_visible(desktop->description_entry));
    EXPECT_TRUE(ruk_widget_is_visible(desktop->comment_entry));
    EXPECT_EQ(bool(ruk_widget_is_visible(desktop->command_entry)), c.command);
    EXPECT_EQ(bool(ruk_widget_is_visible(desktop->url_entry)), c.url);
    EXPECT_EQ(bool(ruk_widget_is_visible(desktop->snotify_button)), c.options);
    EXPECT_EQ(bool(ruk_widget_is_visible(desktop->terminal_button)), c.options);
  }
  // The application's values.
  GtkWidget* page = one_page(path("home/e0.desktop"));
  auto* desktop = DRAVIK_APR_DESKTOP_PAGE(page);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(desktop->command_entry)), "a");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(desktop->terminal_button)));
  // The entry has no key for this option, which must read as off.
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(desktop->snotify_button)));

  // What cannot be read shows no fields.
  const std::string broken = write_file("home/broken.desktop", "this is no key file\n\x01");
  page = one_page(broken);
  ASSERT_NE(page, nullptr);
  desktop = DRAVIK_APR_DESKTOP_PAGE(page);
  EXPECT_STREQ(dravikx_property_page_get_label(DRAVIKX_PROPERTY_PAGE(page)), "Unknown");
  // Even the two fields that the types above share are hidden here, while the page itself is still
  // offered.
  for (GtkWidget* w : {desktop->description_entry, desktop->command_entry, desktop->url_entry, desktop->comment_entry,
                       desktop->snotify_button, desktop->terminal_button})
    EXPECT_FALSE(ruk_widget_is_visible(w));
}

TEST_F(AprPagesTest, SavingChangesOneKeyOnly) {
  const std::string file = write_file("home/tool.desktop", kLauncher, 0755);
  GtkWidget* page = one_page(file);
  ASSERT_NE(page, nullptr);
  auto* desktop = DRAVIK_APR_DESKTOP_PAGE(page);

  // Without a Comment in any of the user's languages the plain key takes it;
  // a typed newline stays in the one value.
  gtk_entry_set_text(GTK_ENTRY(desktop->comment_entry), "two\nlines");
  // The two entries save on "activate", sent once through the widget and once as the bare signal.
  // The toggle needs no such step: changing its state is enough to save.
  gtk_widget_activate(desktop->comment_entry);
  gtk_entry_set_text(GTK_ENTRY(desktop->command_entry), "other --flag");
  g_signal_emit_by_name(desktop->command_entry, "activate");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(desktop->terminal_button), TRUE);

  std::string expected = kLauncher;
  // Edits the first match only and fails if the text is missing, so a change to the sample
  // launcher cannot quietly turn an expectation into nothing.
  auto replace = [&](const std::string& from, const std::string& to) {
    auto at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  };
  // The newline typed into the entry is written as a backslash and an n. A raw one would split the
  // value over two lines and spoil the key file.
  replace("Comment=Hello\n", "Comment=two\\nlines\n");
  replace("Exec=tool %U\n", "Exec=other --flag\n");
  // A key the group lacked goes at its end, where the key-file writer puts
  // new keys: after the group's blank line, with a blank line of its own.
  replace("X-Unknown-Key=kept\n\n", "X-Unknown-Key=kept\n\nTerminal=true\n\n");
  EXPECT_EQ(read_file(file), expected);
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask leaves out the file's type and keeps the permission bits; a rewrite that made a new
  // file with default permissions would lose the executable bits.
  EXPECT_EQ(st.st_mode & 07777, 0755u);

  // Reads the value back through GLib, which turns the escape into a real newline again.
  GKeyFile* key_file = g_key_file_new();
  ASSERT_TRUE(g_key_file_load_from_file(key_file, file.c_str(), G_KEY_FILE_NONE, nullptr));
  kal::GChars comment(g_key_file_get_string(key_file, "Desktop Entry", "Comment", nullptr));
  EXPECT_STREQ(comment.get(), "two\nlines");
  g_key_file_free(key_file);
}

TEST_F(AprPagesTest, LocalizedEditThroughALinkWithTheUsersLanguage) {
  const std::string target = write_file("home/apps/tool.desktop", kLauncher, 0755);
  const std::string link = home() + "/tool.desktop";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  // Run before the edit as well, so the test compares two answers of the validator and does not
  // depend on what it thinks of the sample.
  CommandResult before = run_command({"desktop-file-validate", target});

  // Two values are set in one run, so the second save must keep what the first one wrote. With
  // German as the language the fields show and change the [de] keys.
  CommandResult r = probe({"--set=comment:Neu", "--set=description:Werkzeug", link}, {"LANGUAGE=de", "LANG=C.UTF-8"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("page\tDravikAprDesktopPage\tLauncher\nrow\tDescription:\tDing\nrow\tCommand:\ttool "
                       "%U\nrow\tComment:\tHallo\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("after\npage\tDravikAprDesktopPage\tLauncher\nrow\tDescription:\tWerkzeug\nrow\tCommand:\ttool "
                       "%U\nrow\tComment:\tNeu\n"),
            std::string::npos)
      << r.out;

  std::string expected = kLauncher;
  // 17 and 20 are the lengths of the replaced texts, "Comment[de]=Hallo" and
  // "GenericName[de]=Ding". The plain and the French keys must stay as they were.
  expected.replace(expected.find("Comment[de]=Hallo"), 17, "Comment[de]=Neu");
  expected.replace(expected.find("GenericName[de]=Ding"), 20, "GenericName[de]=Werkzeug");
  EXPECT_EQ(read_file(target), expected);
  struct stat st;
  // lstat looks at the link itself and stat at its target. A save that renamed a new file over the
  // given path would put a plain file in the link's place and leave the target unchanged.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  CommandResult after = run_command({"desktop-file-validate", target});
  EXPECT_EQ(after.status, before.status);
  EXPECT_EQ(after.out, before.out);
}

TEST_F(AprPagesTest, FailedWriteIsShownAndLeavesTheFileWhole) {
  // Big enough that the limit below stops the rewrite half-way.
  std::string contents = kLauncher;
  contents += "[Padding]\n";
  // Ten lines of 46 bytes and ninety of 47 make 4690; with the launcher's text and the group line
  // the file has 4944 bytes. That is above the limit whether the shell counts blocks of 512 bytes,
  // 2048 in all, or of 1024, 4096 in all.
  for (int i = 0; i < 100; ++i) contents += "Key" + std::to_string(i) + "=" + std::string(40, 'p') + "\n";
  const std::string file = write_file("home/big.desktop", contents);

  // Going over the limit normally kills the process with SIGXFSZ. An ignored signal stays ignored
  // across exec, so the probe's write fails with an error it can report instead. The second "sh"
  // only fills $0, and the words after it become "$@".
  CommandResult r = run_command({"sh", "-c", "trap '' XFSZ; ulimit -f 4; exec \"$@\"", "sh", probe_program(),
                                 "property-pages", "--set=comment:changed", file});
  // The failed save appears as a dialog in the output, not as an exit status.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("dialog\t\tFailed to save \"" + file + "\".\tFile too large.\tclose\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(read_file(file), contents);
  GDir* dir = g_dir_open(home().c_str(), 0, nullptr);
  ASSERT_NE(dir, nullptr);
  // The trailing dot keeps big.desktop itself from matching, so only names made by adding a suffix
  // to it count.
  while (const gchar* name = g_dir_read_name(dir))
    EXPECT_FALSE(g_str_has_prefix(name, "big.desktop.")) << "a temporary file left beside: " << name;
  g_dir_close(dir);
}

TEST_F(AprPagesTest, ReadOnlyForAnotherUser) {
  // Only root can give files to another user and run a command as one.
  if (!kal::test::running_as_root()) GTEST_SKIP() << "needs a file another user cannot write";
  const std::string file = write_file("home/tool.desktop", kLauncher, 0644);
  // The order matters: the whole test folder goes to the other user first, and then this one file
  // returns to root. With mode 0644 it can then be read there but not written.
  kal::test::give_to_unprivileged(root());
  ASSERT_EQ(chown(file.c_str(), 0, 0), 0);
  CommandResult r = kal::test::run_command_unprivileged(
      {probe_program(), "property-pages", "--set=comment:x", "--toggle=terminal", file});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("row\tComment:\tHello\tread-only\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("row\t\tRun in _terminal\toff\tread-only\n"), std::string::npos) << r.out;
  // The field shows as read-only and the attempt to set it is refused, so the file must come out
  // unchanged.
  EXPECT_NE(r.out.find("refused\tcomment\n"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(file), kLauncher);
}

TEST_F(AprPagesTest, ImageRows) {
  const std::string photo = path("home/photo.jpg");
  make_image(photo, {"-ExposureTime=0.008", "-ExposureProgram=2", "-MeteringMode=255", "-EXIF:Flash=25",
                     "-ISO=100", "-Model=Cam", "-DateTimeOriginal=2020:01:02 03:04:05",
                     "-ModifyDate=2021:02:03 04:05:06", "-Software=tool 1.0", "-FocalLength=35",
                     "-ApertureValue=2.8"});  // an f-number, stored as APEX
  const std::string plain = path("home/plain.png");
  make_image(plain);
  const std::string dot = path("home/dot.png");
  CommandResult made = run_command({g_file_test("/usr/bin/convert", G_FILE_TEST_IS_EXECUTABLE) ? "/usr/bin/convert"
                                                                                                : "convert",
                                    "-size", "1x1", "xc:white", dot});
  ASSERT_EQ(made.status, 0);

  CommandResult r = probe({photo});
  // Rows without a tag, such as the camera brand, must be missing, so the whole output is
  // compared. The aperture shows the stored APEX value, twice the base-2 logarithm of the
  // f-number: 2 x log2(2.8) = 2.97085. The flash value 25 is 0x19, fired in automatic mode.
  EXPECT_EQ(r.out,
            "page\tDravikAprImagePage\tImage\n"
            "row\tImage Type:\tjpeg (JPEG)\n"
            "row\tImage Size:\t3x2 pixels\n"
            "row\tDate Taken:\t2021:02:03 04:05:06\n"
            "row\tCamera Model:\tCam\n"
            "row\tExposure Time:\t0.008 sec.\n"
            "row\tExposure Program:\tNormal program\n"
            "row\tAperture Value:\t2.97085 APEX\n"
            "row\tMetering Mode:\t255\n"
            "row\tFlash Fired:\tFlash fired automatically\n"
            "row\tFocal Length:\t35 mm\n"
            "row\tISO Speed Ratings:\t100\n"
            "row\tSoftware:\ttool 1.0\n"
            "end\n")
      << r.err;
  // A picture without Exif data has just its type and size.
  r = probe({plain});
  EXPECT_EQ(r.out, "page\tDravikAprImagePage\tImage\nrow\tImage Type:\tpng (PNG)\nrow\tImage Size:\t3x2 pixels\nend\n");
  r = probe({dot});
  EXPECT_NE(r.out.find("row\tImage Size:\t1x1 pixels\n"), std::string::npos) << r.out;

  // Cut short anywhere, a JPEG still gives a page and no fault.
  std::string bytes = read_file(photo);
  // Two bytes hold only the JPEG start marker, and the last length loses half of the end marker;
  // the others cut somewhere between. Each cut is read in a new process, so a crash shows as a bad
  // status and does not end the test run.
  for (size_t length : {size_t(2), size_t(20), bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
    SCOPED_TRACE(length);
    const std::string cut = write_file("home/cut.jpg", bytes.substr(0, length));
    r = probe({cut});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("end\n"), std::string::npos);
  }
}

TEST_F(AprPagesTest, LegacyEncodedMakeIsConverted) {
  const std::string photo = path("home/make.jpg");
  make_image(photo, {std::string("-Make=Caf\xE9")});
  // With the encoding named, the byte E9 has one right answer, C3 A9 in UTF-8. The second run
  // names none, so there only valid text and the first letters are required.
  CommandResult r = probe({photo}, {"G_FILENAME_ENCODING=ISO-8859-1"});
  EXPECT_NE(r.out.find("row\tCamera Brand:\tCaf\xC3\xA9\n"), std::string::npos) << r.out;
  r = probe({photo});
  ASSERT_TRUE(g_utf8_validate(r.out.c_str(), -1, nullptr)) << r.out;
  EXPECT_NE(r.out.find("row\tCamera Brand:\tCaf"), std::string::npos) << r.out;
}

TEST_F(AprPagesTest, PagesOnScreenKeepTheirHiddenRows) {
  // The dialog shows its pages with gtk_widget_show_all: rows a page hides
  // must stay hidden all the same.
  const std::string launcher = write_file("home/tool.desktop", kLauncher);
  const std::string link = write_file("home/site.desktop", "[Desktop Entry]\nType=Link\nName=Site\n"
                                                           "Comment=A site\nURL=http://example.org/\n");
  const std::string photo = path("home/photo.jpg");
  make_image(photo, {"-ExposureTime=0.008", "-EXIF:Flash=65", "-ISO=200", "-Make=Camera Maker", "-Model=M 1",
                     "-ExposureProgram=3", "-MeteringMode=5", "-FocalLength=50"});
  const std::string png = path("home/plain.png");
  make_image(png);
  const struct {
    const char* shot;
    std::string file;
  } cases[] = {{"apr-launcher", launcher}, {"apr-link", link}, {"apr-image-jpeg", photo}, {"apr-image-png", png}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shot);
    GtkWidget* page = one_page(c.file);
    ASSERT_NE(page, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 460, -1);
    GtkWidget* notebook = gtk_notebook_new();
    gtk_container_add(GTK_CONTAINER(window), notebook);
    // The notebook takes its own reference on the page, next to the one the fixture keeps.
    gtk_notebook_append_page(GTK_NOTEBOOK(notebook), page,
                             dravikx_property_page_get_label_widget(DRAVIKX_PROPERTY_PAGE(page)));
    gtk_widget_show_all(window);
    kal::test::show_and_focus(window);
    if (DRAVIK_APR_IS_DESKTOP_PAGE(page)) {
      auto* desktop = DRAVIK_APR_DESKTOP_PAGE(page);
      bool is_link = c.file == link;
      EXPECT_EQ(bool(ruk_widget_is_visible(desktop->url_entry)), is_link);
      EXPECT_EQ(bool(ruk_widget_is_visible(desktop->command_entry)), !is_link);
      EXPECT_EQ(bool(ruk_widget_is_visible(desktop->terminal_button)), !is_link);
    } else {
      auto* image = DRAVIK_APR_IMAGE_PAGE(page);
      int shown = 0;
      // Counts the Exif rows only, not those for type and size. The JPEG was given eight tags that
      // have a row, and the PNG none.
      for (GtkWidget* label : image->exif_labels) shown += ruk_widget_is_visible(label) ? 1 : 0;
      EXPECT_EQ(shown, c.file == png ? 0 : 8);
    }
    kal::test::screenshot_if_asked(window, c.shot);
    // Taken out first, because destroying the window would destroy the page inside it as well; the
    // fixture does that in TearDown.
    gtk_container_remove(GTK_CONTAINER(notebook), page);
    gtk_widget_destroy(window);
  }
}

}  // namespace
