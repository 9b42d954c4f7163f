// Drop decisions, launching, the applications of a selection and icon
// names of file objects.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/core/dravik-application.h"
#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-file-hooks.h"
#include "app/core/dravik-file.h"
#include "app/dialogs/dravik-chooser-dialog.h"
#include "tests/app/core/file-fixture.h"
#include "tests/support/kal-gui.h"
#include "vfs/apps/dravik-vfs-mime-application.h"

namespace {

using kal::test::FileTest;

// These are the five action bits a drag can offer in these tests. The folder cases expect the same
// mask without GDK_ACTION_PRIVATE, which shows that a folder never takes private drops even when
// they are offered.
constexpr guint kOffered = GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK | GDK_ACTION_ASK | GDK_ACTION_PRIVATE;

// Adds a way to ask the drop question without a running drag. The tests build their files through
// the base fixture and then call drop() with path names, so a case is just a list of names and two
// masks.
class FileActionsTest : public FileTest {
 protected:
  // Keeps both answers of one question together: the mask that the call returns and the single
  // action that it writes through its out pointer. A refused drop is expected to have 0 in both.
  struct Drop {
    guint accepted;
    GdkDragAction suggestion;
  };
  // Fills a bare drag context by hand, since no pointer or source widget takes part, and passes it
  // to the target. The names may be local paths or trash URIs, because path_for() turns either
  // into a path.
  Drop drop(DravikFile* target, const std::vector<std::string>& names, GdkDragAction suggested = GDK_ACTION_COPY,
            guint offered = kOffered) {
    GdkDragContext* context = gdk_drag_context_new();
    context->actions = GdkDragAction(offered);
    context->suggested_action = suggested;
    kal::PathList paths;
    // The list has to be released before it is appended to. If paths still owned it, reset() would
    // free the old list, which the new head is part of. Each new path reference goes into the list
    // and is dropped with it.
    for (const std::string& name : names) paths.reset(g_list_append(paths.release(), path_for(name).release()));
    // Starting from zero means that a refused drop reads as "no suggestion" whether or not the
    // call writes to it.
    GdkDragAction suggestion = GdkDragAction(0);
    guint accepted = dravik_file_accepts_drop(target, paths.get(), context, &suggestion);
    g_object_unref(context);
    return {accepted, suggestion};
  }
};

// Each row changes one thing about the dropped paths or the offer. The references taken here must
// live until the last drop, because the move suggestion depends on the file objects that exist for
// the paths at that moment.
TEST_F(FileActionsTest, DropsOntoAFolder) {
  auto folder = file_for(make_dir("dest"));
  auto inside = file_for(make_file("dest/already.txt"));
  auto mine = file_for(make_file("mine.txt"));
  auto also_mine = file_for(make_file("also-mine.txt"));
  // Only the file on disk is made, with no file object for it. The row that uses it expects the
  // suggestion to stay at copy, although the other file in that drop would have allowed a move.
  std::string unknown = make_file("never-looked-at.txt");
  // Any owner other than the effective user will do, so one is added to the id. The real file on
  // disk keeps its owner.
  auto foreign = file_with(make_file("foreign.txt"), [](DravikVfsInfo* info) { info->uid = geteuid() + 1; });
  // A changed device number stands for another file system, so no second mount is needed.
  auto elsewhere = file_with(make_file("elsewhere.txt"), [](DravikVfsInfo* info) { info->device += 1; });
  const std::string dest = home() + "/dest";

  // The first four fields go into drop(), and the last two are what must come out. A plain copy of
  // the user's own files on the same device is expected to come back as a move, while a move that
  // was suggested stays a move even for somebody else's file.
  struct Case {
    const char* what;
    std::vector<std::string> names;
    GdkDragAction suggested;
    guint offered;
    guint accepted;
    GdkDragAction suggestion;
  } cases[] = {
      {"nothing dropped", {}, GDK_ACTION_COPY, kOffered, 0, GdkDragAction(0)},
      {"onto itself", {dest}, GDK_ACTION_COPY, kOffered, 0, GdkDragAction(0)},
      {"already there", {home() + "/mine.txt", dest + "/already.txt"}, GDK_ACTION_COPY, kOffered, 0, GdkDragAction(0)},
      {"own files, same disk", {home() + "/mine.txt", home() + "/also-mine.txt"}, GDK_ACTION_COPY, kOffered,
       kOffered & ~GDK_ACTION_PRIVATE, GDK_ACTION_MOVE},
      {"a file not known yet", {home() + "/mine.txt", unknown}, GDK_ACTION_COPY, kOffered,
       kOffered & ~GDK_ACTION_PRIVATE, GDK_ACTION_COPY},
      {"somebody else's", {home() + "/foreign.txt"}, GDK_ACTION_COPY, kOffered, kOffered & ~GDK_ACTION_PRIVATE,
       GDK_ACTION_COPY},
      {"another file system", {home() + "/elsewhere.txt"}, GDK_ACTION_COPY, kOffered, kOffered & ~GDK_ACTION_PRIVATE,
       GDK_ACTION_COPY},
      {"from the trash", {"trash:///0-x"}, GDK_ACTION_COPY, kOffered, kOffered & ~GDK_ACTION_PRIVATE, GDK_ACTION_MOVE},
      {"a trashed file later", {home() + "/mine.txt", "trash:///0-x"}, GDK_ACTION_COPY, kOffered,
       kOffered & ~GDK_ACTION_PRIVATE, GDK_ACTION_MOVE},
      {"a suggestion that is not offered", {home() + "/mine.txt"}, GDK_ACTION_PRIVATE, kOffered,
       kOffered & ~GDK_ACTION_PRIVATE, GDK_ACTION_ASK},
      {"only link offered", {home() + "/mine.txt"}, GDK_ACTION_COPY, GDK_ACTION_LINK, GDK_ACTION_LINK, GDK_ACTION_LINK},
      {"move suggested", {home() + "/foreign.txt"}, GDK_ACTION_MOVE, kOffered, kOffered & ~GDK_ACTION_PRIVATE,
       GDK_ACTION_MOVE},
  };
  // The same folder object serves each row, so a row must not leave anything behind in it. The
  // trace names the row that failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drop d = drop(folder.get(), c.names, c.suggested, c.offered);
    EXPECT_EQ(d.accepted, c.accepted);
    EXPECT_EQ(d.suggestion, c.suggestion);
  }

  // Only the first hundred are looked at.
  std::vector<std::string> many(100, home() + "/mine.txt");
  // This is path number 101. Within the first hundred it would refuse the whole drop, as the
  // "already there" row shows, so an accepted drop proves that the check has stopped before it.
  many.push_back(dest + "/already.txt");
  EXPECT_NE(drop(folder.get(), many).accepted, 0u);
  // At index 50 the folder itself becomes path number 51, well inside the hundred, and the drop
  // onto itself has to be refused.
  many.insert(many.begin() + 50, dest);
  EXPECT_EQ(drop(folder.get(), many).accepted, 0u);
}

// Covers targets with rules of their own: the trash, an executable file, a plain file and a folder
// that cannot be written to.
TEST_F(FileActionsTest, DropsOntoOtherTargets) {
  auto trash = file_with(make_dir("dummy"), [](DravikVfsInfo* info) {
    // The trash root as a writable folder, whatever the back end says of it
    // in this home.
    dravik_vfs_path_unref(info->path);
    // The info owns its path reference, so the old one is given back just above before the trash
    // path takes its place.
    info->path = dravik_vfs_path_get_for_trash();
    info->flags |= DRAVIK_VFS_FILE_FLAGS_WRITABLE;
  });
  auto mine = file_for(make_file("mine.txt"));
  // The offer holds all five bits and the suggestion is copy. The trash takes just two of them, so
  // the suggestion has to become one that it accepts, here move.
  Drop d = drop(trash.get(), {home() + "/mine.txt"});
  EXPECT_EQ(d.accepted, guint(GDK_ACTION_MOVE | GDK_ACTION_ASK)) << "only move and ask into the trash";
  EXPECT_EQ(d.suggestion, GDK_ACTION_MOVE);
  EXPECT_EQ(drop(trash.get(), {"trash:///0-x"}).accepted, 0u) << "from the trash into the trash";

  auto script = file_for(make_file("run.sh", "#!/bin/sh\nexit 0\n", 0755));
  // Ask is suggested but is not among the accepted actions, so the answer has to fall back to
  // another one, and copy is expected.
  d = drop(script.get(), {home() + "/mine.txt"}, GDK_ACTION_ASK);
  EXPECT_EQ(d.accepted, guint(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK | GDK_ACTION_PRIVATE))
      << "never ask onto a program";
  EXPECT_EQ(d.suggestion, GDK_ACTION_COPY);
  // The same file dropped onto a folder would turn copy into move. A program only receives the
  // file as an argument, so copy has to stay copy.
  d = drop(script.get(), {home() + "/mine.txt"}, GDK_ACTION_COPY);
  EXPECT_EQ(d.suggestion, GDK_ACTION_COPY) << "not turned into a move";

  // A regular file without an execute bit is neither a folder nor a program and takes nothing.
  auto plain = file_for(make_file("plain.txt", "text"));
  EXPECT_EQ(drop(plain.get(), {home() + "/mine.txt"}).accepted, 0u);
  auto shut = file_for(make_dir("shut", 0555));
  EXPECT_EQ(drop(shut.get(), {home() + "/mine.txt"}).accepted, 0u) << "a folder without write permission";
}

// Stands in for the window and dialog code by writing down what it was asked to show. The members
// are static because the hooks take plain functions with no place for a test object. Nothing here
// clears them, so another test that uses them has to empty them first.
struct Opened {
  static inline std::vector<std::string> folders;
  static inline std::vector<std::string> choosers;
  static inline GdkScreen* screen = nullptr;

  // TRUE tells the caller that the folder was opened, so the launch counts as a success and the
  // error stays unset.
  static gboolean open_folder(DravikFile* folder, GdkScreen* on, GError**) {
    folders.emplace_back(dravik_vfs_path_get_name(folder->info->path));
    screen = on;
    return TRUE;
  }
  // The flag is folded into the recorded text, so one comparison checks the file and the open flag
  // together.
  static gboolean show_chooser(gpointer, DravikFile* file, gboolean open, GError**) {
    choosers.emplace_back(std::string(dravik_vfs_path_get_name(file->info->path)) + (open ? " open" : ""));
    return TRUE;
  }
};

// The order of the steps matters. The folder is launched before a hook is set, to see the error,
// then the built-in dialog is tried, and only then are the recording hooks put in.
TEST_F(FileActionsTest, LaunchingFoldersAndFilesWithoutAnApplication) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  auto folder = file_for(make_dir("pictures"));
  // The length is given because the content holds a zero byte. Without it the string would end
  // after three bytes instead of five.
  auto blob = file_for(make_file("data.kaltest-no-such-type", std::string("\x01\x02\x03\x00\xff", 5)));

  kal::Error error;
  EXPECT_FALSE(dravik_file_launch(folder.get(), nullptr, error.out())) << "no window can open yet";
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOSYS));
  // Without a chooser of a test's own: the "Open With" dialog, kept by the
  // application.
  auto application = kal::adopt(dravik_application_get());
  EXPECT_TRUE(dravik_file_launch(blob.get(), nullptr, error.out()));
  // The dialog is not returned by the launch, so it is looked up among the toplevel windows. The
  // list holds no references of its own, which is why only its cells are freed.
  GtkWidget* chooser = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l != nullptr; l = l->next)
    if (DRAVIK_IS_CHOOSER_DIALOG(l->data)) chooser = GTK_WIDGET(l->data);
  g_list_free(toplevels);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(dravik_chooser_dialog_get_file(DRAVIK_CHOOSER_DIALOG(chooser)), blob.get());
  EXPECT_TRUE(dravik_chooser_dialog_get_open(DRAVIK_CHOOSER_DIALOG(chooser)));
  // The dialog has to go before the hooks are tried, or it would stay open for the rest of the
  // run.
  gtk_widget_destroy(chooser);

  dravik_file_hooks_set_open_folder(Opened::open_folder);
  dravik_file_hooks_set_show_chooser(Opened::show_chooser);
  GdkScreen* screen = gdk_screen_get_default();
  GtkWidget* label = gtk_label_new("parent");
  // A new widget has a floating reference. Sinking it gives the test a real one, which the unref
  // near the end drops.
  g_object_ref_sink(label);
  // The parent may be a widget or a screen, and the two calls try one of each. The label is in no
  // window, so its screen is the default one, and that is what the folder hook has to receive.
  EXPECT_TRUE(dravik_file_launch(folder.get(), label, error.out())) << error.message();
  EXPECT_TRUE(dravik_file_launch(blob.get(), screen, error.out())) << error.message();
  EXPECT_EQ(Opened::folders, std::vector<std::string>{"pictures"});
  EXPECT_EQ(Opened::screen, screen);
  EXPECT_EQ(Opened::choosers, std::vector<std::string>{"data.kaltest-no-such-type open"})
      << "no default application: the chooser, and it counts as launched";
  g_object_unref(label);
  // The hooks outlive this test, so they are taken out again. Otherwise later launches in the same
  // process would end up in the recorder.
  dravik_file_hooks_set_open_folder(nullptr);
  dravik_file_hooks_set_show_chooser(nullptr);
}

// The script writes each of its arguments on a line of its own, which makes the command line that
// it received visible to the test.
TEST_F(FileActionsTest, ExecutingAProgramWithFiles) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  std::string out = home() + "/args";
  auto script = file_for(make_file("record.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out + "'\n", 0755));
  kal::PathList paths(g_list_append(nullptr, path_for(make_file("one.txt")).release()));
  kal::Error error;
  ASSERT_TRUE(dravik_file_execute(script.get(), nullptr, paths.get(), error.out())) << error.message();
  // The shell creates the output file before printf writes to it, so existence alone is not enough
  // and the wait also asks for content.
  ASSERT_TRUE(wait_for([&] { return g_file_test(out.c_str(), G_FILE_TEST_EXISTS) && !read_file(out).empty(); }));
  // Comparing the whole file also proves that there was exactly one argument and that it was a
  // local path, not a URI.
  EXPECT_EQ(read_file(out), home() + "/one.txt\n");
}

// Where a launcher lies decides whether it runs at once: in an
// applications folder of a data directory (at any depth) or on the desktop
// itself it does; anywhere else the user is asked first, and Cancel runs
// nothing while "Launch anyway" runs it once.
TEST_F(FileActionsTest, LaunchersOutsideTheirFoldersAskFirst) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  struct Case {
    const char* where;  // below the test root
    bool asks;
  } cases[] = {
      {"home/.local/share/applications/a.desktop", false},
      {"home/.local/share/applications/sub/b.desktop", false},
      {"usr/share/applications/c.desktop", false},
      {"home/Desktop/d.desktop", false},
      {"home/Downloads/e.desktop", true},
      {"home/Desktop/sub/f.desktop", true},
      {"home/.local/share/applications-old/g.desktop", true},
      {"home/.local/share/h.desktop", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    // Each launcher gets a marker file next to it, such as a.desktop.ran, and its command does
    // nothing but create that marker.
    const std::string ran = path(std::string(c.where) + ".ran");
    write_file(c.where, "[Desktop Entry]\nType=Application\nName=Photos\nExec=touch '" + ran + "'\n", 0755);
    auto file = file_for(path(c.where));
    // Each place is tried with both answers. Where no question is expected the answer stays unused
    // and the launcher has to run both times.
    for (int answer : {int(GTK_RESPONSE_CANCEL), int(DRAVIK_DIALOGS_LAUNCH_ANYWAY)}) {
      kal::test::DialogAnswerer answerer({answer});
      kal::Error error;
      // Cancel is no failure either: the call has to report success although nothing was started.
      EXPECT_TRUE(dravik_file_execute(file.get(), nullptr, nullptr, error.out())) << error.message();
      EXPECT_EQ(answerer.seen().size(), c.asks ? 1u : 0u);
      // For e.desktop, which asks, Cancel gives false and "Launch anyway" gives true. For
      // a.desktop, which does not ask, both answers give true.
      bool runs = !c.asks || answer != GTK_RESPONSE_CANCEL;
      if (runs) {
        EXPECT_TRUE(wait_for([&] { return g_file_test(ran.c_str(), G_FILE_TEST_EXISTS); }));
      } else {
        // Something that must not happen cannot be waited for. A fifth of a second gives a wrongly
        // started command time to leave its marker.
        g_usleep(200000);
        EXPECT_FALSE(g_file_test(ran.c_str(), G_FILE_TEST_EXISTS)) << "Cancel ran it";
      }
      kal::GChars name(g_path_get_basename(c.where));
      if (!answerer.seen().empty()) {
        // The question names the launcher by its file name, so e.desktop is expected and not the
        // "Photos" from its Name entry.
        EXPECT_EQ(answerer.seen()[0].text, "Launch \"" + std::string(name.get()) + "\"?");
      }
      // The marker must be gone before the next answer is tried, or the first run would pass for
      // the second.
      unlink(ran.c_str());
    }
  }
}

// An application is listed for a selection only if it opens every file in it, so the result is the
// intersection of the lists of the single files.
TEST_F(FileActionsTest, ApplicationsThatOpenAWholeSelection) {
  // Writes a launcher into the user's applications folder of the test home. The id also goes into
  // the command as an argument, so no two of them have the same Exec line.
  auto app = [this](const char* id, const char* types) {
    write_file(std::string("home/.local/share/applications/") + id,
               std::string("[Desktop Entry]\nType=Application\nName=") + id + "\nExec=true " + id + " %F\nMimeType=" +
                   types + "\n");
  };
  app("kal-both.desktop", "text/plain;image/png;");
  app("kal-text.desktop", "text/plain;");
  app("kal-image.desktop", "image/png;");
  // The cache sets the order of the applications for a type. Plain text lists kal-text first and
  // PNG lists kal-both first, so the expected order shows which list it came from.
  write_file("home/.local/share/applications/mimeinfo.cache",
             "[MIME Cache]\ntext/plain=kal-text.desktop;kal-both.desktop;\nimage/png=kal-both.desktop;kal-image.desktop;\n");
  auto text = file_for(make_file("a.txt", "hello"));
  auto text2 = file_for(make_file("b.txt", "world"));
  auto image = file_for(make_file("c.png", "\x89PNG\r\n\x1a\n"));
  auto blob = file_for(make_file("d.kaltest-no-such-type", std::string("\x01\x02\x03\x00\xff", 5)));

  // The selection list borrows the files and only its cells are freed. The returned list owns a
  // reference to each application, so those are dropped along with the cells.
  auto ids = [](std::vector<DravikFile*> files) {
    GList* list = nullptr;
    for (DravikFile* f : files) list = g_list_append(list, f);
    GList* apps = dravik_file_list_get_applications(list);
    g_list_free(list);
    std::vector<std::string> out;
    // The machine's applications join in; the fixture's show the rules.
    for (GList* l = apps; l != nullptr; l = l->next) {
      std::string id = dravik_vfs_mime_application_get_desktop_id(static_cast<DravikVfsMimeApplication*>(l->data));
      if (id.starts_with("kal-")) out.push_back(id);
    }
    g_list_free_full(apps, g_object_unref);
    return out;
  };
  using Ids = std::vector<std::string>;
  EXPECT_EQ(ids({text.get()}), (Ids{"kal-text.desktop", "kal-both.desktop"}));
  EXPECT_EQ(ids({text.get(), text2.get()}), (Ids{"kal-text.desktop", "kal-both.desktop"}));
  // Text gives kal-text and kal-both, image gives kal-both and kal-image, and only kal-both is in
  // both.
  EXPECT_EQ(ids({text.get(), image.get()}), Ids{"kal-both.desktop"});
  EXPECT_EQ(ids({image.get(), text.get(), text2.get()}), Ids{"kal-both.desktop"}) << "the first answer's order";
  // The file in the middle has no application among the fixture's, which empties the result. The
  // image after it must not fill it again.
  EXPECT_EQ(ids({text.get(), blob.get(), image.get()}), Ids{});
  EXPECT_EQ(ids({}), Ids{});
}

// A theme of exactly the named icons, so that each rule shows.
GtkIconTheme* theme_with(const std::string& dir, const std::vector<const char*>& icons) {
  // The theme's name has to match the folder name, because GTK looks for index.theme in a folder
  // called like the theme below the search path.
  std::string base = dir + "/kalfile";
  g_mkdir_with_parents((base + "/16x16/places").c_str(), 0755);
  g_file_set_contents((base + "/index.theme").c_str(),
                      "[Icon Theme]\nName=kalfile\nDirectories=16x16/places\n\n[16x16/places]\nSize=16\nType=Fixed\n",
                      -1, nullptr);
  // The picture has the size that the index declares for its folder. All icons share it, since
  // only their names matter to the tests.
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16);
  gdk_pixbuf_fill(pixbuf, 0x336699ff);
  for (const char* icon : icons)
    gdk_pixbuf_save(pixbuf, (base + "/16x16/places/" + icon + ".png").c_str(), "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  GtkIconTheme* theme = gtk_icon_theme_new();
  const gchar* path[] = {dir.c_str()};
  // This replaces the default search path instead of adding to it, so the themes installed on the
  // machine cannot supply an icon that a test expects to be absent.
  gtk_icon_theme_set_search_path(theme, path, 1);
  gtk_icon_theme_set_custom_theme(theme, "kalfile");
  // The caller gets the only reference and has to drop it, which the tests do by adopting it.
  return theme;
}

TEST_F(FileActionsTest, IconNames) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  auto theme = kal::adopt(theme_with(path("icons"), {"gnome-fs-home", "gnome-fs-desktop", "gnome-fs-directory",
                                                     "gnome-fs-directory-accept", "my-tool"}));
  auto home_file = file_for(home());
  auto desktop = file_for(make_dir("Desktop"));
  auto folder = file_for(make_dir("folder"));
  auto tool = file_for(make_file("my-tool", "#!/bin/sh\n", 0755));
  auto other_tool = file_for(make_file("other-tool", "#!/bin/sh\n", 0755));
  // The results are ignored on purpose. A fresh object may hold no more than a stub, and these
  // calls make it look at the file before icons are asked for.
  dravik_file_is_executable(tool.get());
  dravik_file_is_executable(other_tool.get());
  dravik_file_is_directory(folder.get());

  // A null name becomes "(none)", because a std::string cannot be built from a null pointer and a
  // readable text makes the failure clear.
  auto icon = [&](DravikFile* file, DravikFileIconState state = DRAVIK_FILE_ICON_STATE_DEFAULT) {
    const gchar* name = dravik_file_get_icon_name(file, state, theme.get());
    return std::string(name ? name : "(none)");
  };
  EXPECT_EQ(icon(home_file.get()), "gnome-fs-home");
  EXPECT_EQ(icon(desktop.get()), "gnome-fs-desktop");
  EXPECT_EQ(icon(tool.get()), "my-tool") << "a program with an icon of its name";
  // Without an icon of the program's name the choice falls to something else. Only the name that
  // the theme lacks is ruled out here.
  EXPECT_NE(icon(other_tool.get()), "other-tool");
  EXPECT_EQ(icon(folder.get()), "gnome-fs-directory");
  // The theme has one icon for a folder that accepts something, and both the drop and the open
  // state are expected to use it.
  EXPECT_EQ(icon(folder.get(), DRAVIK_FILE_ICON_STATE_DROP), "gnome-fs-directory-accept");
  EXPECT_EQ(icon(folder.get(), DRAVIK_FILE_ICON_STATE_OPEN), "gnome-fs-directory-accept");
}

// The counterpart of the test before: the theme holds nothing but the plain folder icon, so both
// the accept icon and the home icon have to fall back to it.
TEST_F(FileActionsTest, NoAcceptIconKeepsTheFolderIcon) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  auto theme = kal::adopt(theme_with(path("icons"), {"gnome-fs-directory"}));
  auto home_file = file_for(home());
  auto folder = file_for(make_dir("folder"));
  dravik_file_is_directory(folder.get());
  EXPECT_STREQ(dravik_file_get_icon_name(folder.get(), DRAVIK_FILE_ICON_STATE_DROP, theme.get()), "gnome-fs-directory");
  EXPECT_STREQ(dravik_file_get_icon_name(home_file.get(), DRAVIK_FILE_ICON_STATE_DEFAULT, theme.get()),
               "gnome-fs-directory")
      << "no home icon in the theme: the home folder is a folder";
}

}  // namespace
