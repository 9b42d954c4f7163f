// Drag and drop of a folder view against another program (dnd-peer, a
// plain GTK window run as its own process on the test's display), driven
// by real pointer input: URI lists in and out, a document saved by
// dragging it into the view, and web links that become link files.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/core/dravik-application.h"
#include "config/kal-holders.h"
#include "tests/app/views/view-fixture.h"
#include "tests/support/kal-test-env.h"

namespace {

using kal::test::DialogAnswerer;

// The other program: started with its arguments, its output lines
// collected as they come.
class Peer {
 public:
  // Starts the program and begins to collect its output. The watch keeps a pointer to this object,
  // so a Peer must stay where it was built and must not be copied.
  explicit Peer(const std::vector<std::string>& arguments) {
    std::string program = kal::test::build_dir() + "/tools/dnd-peer/dnd-peer";
    // The array only points into program and arguments, which both outlive the spawn call; the
    // closing null marks its end.
    std::vector<const gchar*> argv = {program.c_str()};
    for (const auto& a : arguments) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    // The child gets the display that this process has open, whatever its own environment names.
    gchar** env = g_environ_setenv(g_get_environ(), "DISPLAY", gdk_display_get_name(gdk_display_get_default()), TRUE);
    gint out = -1;
    kal::Error error;
    started_ = g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv.data()), env, G_SPAWN_DEFAULT, nullptr,
                                        nullptr, &pid_, nullptr, &out, nullptr, error.out());
    g_strfreev(env);
    EXPECT_TRUE(started_) << error.message();
    // A constructor can't use the ASSERT macros, so it returns early and leaves the channel and
    // the watch unset; the destructor checks for that.
    if (!started_) return;
    channel_ = g_io_channel_unix_new(out);
    // The channel now owns the pipe's descriptor and closes it with the last reference.
    g_io_channel_set_close_on_unref(channel_, TRUE);
    watch_ = g_io_add_watch(channel_, GIOCondition(G_IO_IN | G_IO_HUP), on_output, this);
  }
  ~Peer() {
    // The watch goes first, because its callback writes into this object.
    if (watch_) g_source_remove(watch_);
    if (channel_) g_io_channel_unref(channel_);
    if (started_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  // The first line that starts with PREFIX (and a tab), waiting for it.
  std::string line(const std::string& prefix, int timeout_ms = 10000) {
    // The monotonic clock counts microseconds, so the default timeout of 10000 ms becomes
    // 10,000,000.
    gint64 end = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
    while (g_get_monotonic_time() < end) {
      // Lines that have already arrived are searched first. The prefix must be followed by a tab
      // or be the whole line, so "xds" does not pick up "xds-after".
      for (const auto& l : lines_)
        if (l.rfind(prefix + "\t", 0) == 0 || l == prefix) return l;
      // Iterating the main context both reads the peer's output and lets the view answer the drag;
      // merely sleeping would stall the two sides.
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(2000);
    }
    // A timeout is not reported as a failure here; the caller sees an empty line.
    return "";
  }
  // Counts what has arrived so far without waiting. Unlike line() it adds no tab, so the callers
  // write "get\t" themselves.
  int count(const std::string& prefix) {
    int n = 0;
    for (const auto& l : lines_)
      if (l.rfind(prefix, 0) == 0) ++n;
    return n;
  }
  bool has(const std::string& prefix) {
    for (const auto& l : lines_)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // The middles of its source and its target, in root coordinates.
  bool places(int* sx, int* sy, int* tx, int* ty) {
    // The coordinates are valid only once the peer has placed its window, which its "ready" line
    // tells; a timeout yields an empty line and thus false.
    std::string ready = line("ready");
    return std::sscanf(ready.c_str(), "ready\t%d\t%d\t%d\t%d", sx, sy, tx, ty) == 4;
  }

 private:
  // Takes one line per call; further lines that are already buffered make the watch fire again.
  static gboolean on_output(GIOChannel* channel, GIOCondition, gpointer data) {
    auto* self = static_cast<Peer*>(data);
    gchar* text = nullptr;
    gsize length = 0;
    GIOStatus status = g_io_channel_read_line(channel, &text, &length, nullptr, nullptr);
    if (status == G_IO_STATUS_NORMAL && text) {
      std::string l(text, length);
      while (!l.empty() && l.back() == '\n') l.pop_back();
      self->lines_.push_back(l);
    }
    g_free(text);
    if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
      // Returning FALSE removes the source, so the id is cleared to keep the destructor from
      // removing it a second time.
      self->watch_ = 0;
      return FALSE;
    }
    return TRUE;
  }

  GPid pid_ = 0;
  bool started_ = false;
  GIOChannel* channel_ = nullptr;
  guint watch_ = 0;
  std::vector<std::string> lines_;
};

class ViewDnd : public kal::test::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // A skip in the base only returns from the base's own function, so it has to be asked for
    // here.
    if (IsSkipped()) return;
    if (!kal::test::have_xtest()) GTEST_SKIP() << "no XTest";
  }
  void TearDown() override {
    // A test may leave early through an ASSERT, so its second window is destroyed here and not at
    // the end of the test.
    if (extra_window_) gtk_widget_destroy(extra_window_);
    extra_window_ = nullptr;
    if (!IsSkipped()) {
      auto application = kal::adopt(dravik_application_get());
      // The application must have no window left before the base takes down what the test used.
      EXPECT_TRUE(wait_for([&] { return !dravik_application_has_windows(application.get()); }));
    }
    ViewTest::TearDown();
  }

  GtkWidget* extra_window_ = nullptr;  // a second window of a test

  // Where the row of NAME lies in root coordinates.
  void root_point_of(const std::string& name, int* x, int* y) {
    GtkTreePath* wanted = path_of(name);
    GtkAllocation a;
    gtk_widget_get_allocation(child(), &a);
    // Probes a grid of 6 pixels, from the top left, until the wanted item answers. The point
    // reported is 4 pixels further in than the hit, away from the item's edge.
    for (int cy = 4; cy < a.height; cy += 6)
      for (int cx = 4; cx < a.width; cx += 6) {
        GtkTreePath* path = ruk_icon_view_get_path_at_pos(icon_view(), cx, cy);
        bool hit = path && gtk_tree_path_compare(path, wanted) == 0;
        if (path) gtk_tree_path_free(path);
        if (hit) {
          gtk_tree_path_free(wanted);
          root_point(cx + 4, cy + 4, x, y);
          return;
        }
      }
    gtk_tree_path_free(wanted);
    ADD_FAILURE() << "no item " << name << " on the screen";
  }
  // A point of the view's child in root coordinates.
  void root_point(int cx, int cy, int* x, int* y) {
    gint ox = 0, oy = 0;
    // Adds the place of the child's window on the screen, since the pointer is moved in root
    // coordinates.
    gdk_window_get_origin(gtk_widget_get_window(child()), &ox, &oy);
    *x = ox + cx;
    *y = oy + cy;
  }
  // Free space of the view, far from the items.
  void root_point_of_free_space(int* x, int* y) {
    GtkAllocation a;
    gtk_widget_get_allocation(child(), &a);
    // 20 pixels in from the bottom right corner; this is free only while the folder has too few
    // items to fill the view.
    root_point(a.width - 20, a.height - 20, x, y);
  }

  // A press at one place, a walk to the other and a release, with MODIFIER
  // (a key) held when given.
  void drag(int from_x, int from_y, int to_x, int to_y, int button = 1, guint modifier = 0, guint modifier2 = 0) {
    // Works in root coordinates because the two ends may lie in windows of different processes.
    // Each pause runs the main loop, so the view can take part in the drag.
    GdkWindow* root = gdk_get_default_root_window();
    kal::test::move_pointer(root, from_x, from_y);
    kal::test::run_until_idle(100);
    // The keys go down after the press: Control on a press would toggle
    // the item's selection.
    kal::test::press_button(button);
    kal::test::run_until_idle(50);
    if (modifier) kal::test::key_down(modifier);
    if (modifier2) kal::test::key_down(modifier2);
    // A toolkit starts a drag only after some movement with the button down, and the target needs
    // motion events to answer. So the pointer walks in ten steps: from 100 to 300 the third step
    // is at 160.
    for (int i = 1; i <= 10; ++i) {
      kal::test::move_pointer(root, from_x + (to_x - from_x) * i / 10, from_y + (to_y - from_y) * i / 10);
      kal::test::run_until_idle(30);
    }
    kal::test::run_until_idle(200);
    // The button is released while the keys are still down, because the modifiers held at the drop
    // choose between copy, move and link.
    kal::test::release_button(button);
    if (modifier2) kal::test::key_up(modifier2);
    if (modifier) kal::test::key_up(modifier);
    kal::test::run_until_idle(300);
  }

  // Drags what the peer offers onto the row NAME, or onto the free space.
  void drop_from(Peer& peer, const std::string& name = "", guint modifier = 0, int button = 1) {
    int sx, sy, tx, ty, x, y;
    // An ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(peer.places(&sx, &sy, &tx, &ty));
    if (name.empty()) root_point_of_free_space(&x, &y);
    else root_point_of(name, &x, &y);
    drag(sx, sy, x, y, button, modifier);
  }

  static bool exists(const std::string& name) {
    // lstat looks at the name itself, so a symbolic link whose target is missing also counts as
    // existing.
    struct stat st;
    return lstat(name.c_str(), &st) == 0;
  }
  static std::string uri_of(const std::string& name) {
    kal::GChars uri(g_filename_to_uri(name.c_str(), nullptr, nullptr));
    return uri.get();
  }
  // The names in FOLDER.
  static std::vector<std::string> listing(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that can't be opened gives an empty list, the same as an empty folder. Hidden names
    // are included.
    if (GDir* d = g_dir_open(folder.c_str(), 0, nullptr)) {
      while (const gchar* n = g_dir_read_name(d)) names.push_back(n);
      g_dir_close(d);
    }
    // A directory is read in no fixed order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ViewDnd, AListDroppedGoesToTheFolderOrProgramUnderThePointer) {
  std::string folder = make_folder({"sub/", "plain.txt"});
  std::string record = home() + "/record";
  // The script writes each of its arguments on a line of its own, which shows later what it was
  // started with. It needs the execute bits to count as a program.
  make_file("dir/run.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + record + "'\n", 0755);
  struct Case {
    const char* name;
    std::string row;  // where it is dropped ("" the free space)
    std::string lands;
  } cases[] = {
      {"folder row", "sub", folder + "/sub/a.txt"},
      {"plain file", "plain.txt", folder + "/a.txt"},
  };
  show_view(DRAVIK_TYPE_ICON_VIEW, folder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a source folder of its own. The one for "folder row" has a space in its name,
    // so the URI has to be escaped and unescaped properly.
    std::string source = make_file(std::string("out-") + c.name + "/a.txt", "a");
    Peer peer({"uris", uri_of(source)});
    drop_from(peer, c.row);
    EXPECT_TRUE(wait_for([&] { return exists(c.lands); })) << c.lands;
    EXPECT_TRUE(exists(source)) << "an outside program's drop copies";
    // Once while the pointer moves over the view, once for the drop.
    EXPECT_LE(peer.count("get\t"), 2);
  }
  {
    SCOPED_TRACE("script");
    std::string source = make_file("out-script/b.txt", "b");
    Peer peer({"uris", uri_of(source)});
    // Shift asks for a move when files are dropped on a folder; held here, it shows that a program
    // as the target still leaves the source in place.
    drop_from(peer, "run.sh", GDK_Shift_L);
    EXPECT_TRUE(wait_for([&] { return exists(record); }));
    // The shell creates the record before the script writes to it, so existence alone would be too
    // early to read it.
    wait_for([&] { return read_file(record).find('\n') != std::string::npos; });
    // The script is given a plain path, not the URI that was dropped.
    EXPECT_EQ(read_file(record), source + "\n");
    EXPECT_TRUE(exists(source)) << "a script is run, nothing is moved";
  }
}

TEST_F(ViewDnd, DragsBetweenViewsFollowTheModifiers) {
  std::string folder = make_folder({});
  std::string other = make_folder({}, "other");
  show_view(DRAVIK_TYPE_ICON_VIEW, folder, 500, 400);
  // Also stored in the fixture, so that TearDown destroys the window when an ASSERT ends the test.
  GtkWidget* window2 = extra_window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The first window is 500 pixels wide, so this one starts to its right and the two don't cover
  // each other.
  gtk_window_move(GTK_WINDOW(window2), 560, 0);
  gtk_window_set_default_size(GTK_WINDOW(window2), 400, 300);
  auto* view2 = DRAVIK_STANDARD_VIEW(g_object_new(DRAVIK_TYPE_ICON_VIEW, nullptr));
  gtk_container_add(GTK_CONTAINER(window2), GTK_WIDGET(view2));
  dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(view2), file_for(other).get());
  kal::test::show_and_focus(window2);
  kal::test::run_until_idle(100);
  gint ox = 0, oy = 0;
  // Taken after the window is shown and has settled, since its position isn't known before.
  gdk_window_get_origin(gtk_widget_get_window(gtk_bin_get_child(GTK_BIN(view2))), &ox, &oy);
  struct Case {
    const char* name;
    guint key, key2;
    bool source_stays;
    bool link;
  } cases[] = {
      {"Shift moves", GDK_Shift_L, 0, false, false},
      {"Control copies", GDK_Control_L, 0, true, false},
      {"Control and Shift link", GDK_Control_L, GDK_Shift_L, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = std::string(c.name) + ".txt";
    make_file("dir/" + name, name);
    // The row must have appeared before its place on the screen can be looked up.
    ASSERT_TRUE(wait_for([&] { return rows().size() == 1; }));
    kal::test::run_until_idle(300);
    int x, y;
    root_point_of(name, &x, &y);
    // A plain click selects the item first; the drag then starts on a selected row.
    kal::test::click(gdk_get_default_root_window(), x, y);
    kal::test::run_until_idle(300);
    // The target lies in the empty part of the second view, which is 400 by 300 pixels.
    drag(x, y, ox + 300, oy + 250, 1, c.key, c.key2);
    std::string landed = other + "/" + name;
    EXPECT_TRUE(wait_for([&] { return exists(landed); })) << landed;
    EXPECT_EQ(g_file_test(landed.c_str(), G_FILE_TEST_IS_SYMLINK), c.link);
    EXPECT_TRUE(wait_for([&] { return exists(folder + "/" + name) == c.source_stays; }));
    // What a copy or a link leaves behind is removed, so the next case again starts with an empty
    // view and waits for exactly one row.
    if (c.source_stays) g_unlink((folder + "/" + name).c_str());
    ASSERT_TRUE(wait_for([&] { return rows().empty(); }));
  }
}

TEST_F(ViewDnd, AMiddleButtonDragAsksAndEscapeChangesNothing) {
  std::string folder = make_folder({"sub/"});
  show_view(DRAVIK_TYPE_ICON_VIEW, folder);
  std::string source = make_file("out/a.txt", "a");
  std::vector<std::string> items;
  // A signal can be looked up only after its class has been initialised; taking a reference once
  // makes sure of that.
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
  guint map_id = g_signal_lookup("map", GTK_TYPE_WIDGET);
  // The view creates the menu itself and the test has no pointer to it, so a hook watches the
  // "map" signal of all widgets and picks out the menus.
  gulong hook = g_signal_add_emission_hook(
      map_id, 0,
      [](GSignalInvocationHint*, guint n, const GValue* values, gpointer data) -> gboolean {
        GObject* object = n > 0 ? static_cast<GObject*>(g_value_get_object(&values[0])) : nullptr;
        if (!object || !GTK_IS_MENU(object)) return TRUE;
        auto* seen = static_cast<std::vector<std::string>*>(data);
        GList* children = gtk_container_get_children(GTK_CONTAINER(object));
        for (GList* l = children; l; l = l->next)
          seen->push_back(GTK_IS_SEPARATOR_MENU_ITEM(l->data) ? "-" : gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)));
        g_list_free(children);
        // The menu holds the keyboard: Escape closes it.
        g_timeout_add(300, [](gpointer) -> gboolean {
          kal::test::key_down(GDK_Escape);
          kal::test::key_up(GDK_Escape);
          return FALSE;
        }, nullptr);
        // TRUE keeps the hook installed; it is removed by hand below.
        return TRUE;
      },
      &items, nullptr);
  Peer peer({"uris", uri_of(source)});
  drop_from(peer, "sub", 0, 2);
  wait_for([&] { return peer.has("end"); });
  kal::test::run_until_idle(500);
  // The hook writes into the local list, so it must be gone before the list is.
  g_signal_remove_emission_hook(map_id, hook);
  // The underscores mark the mnemonics, and the last entry is a stock item whose label is its id.
  EXPECT_EQ(items, std::vector<std::string>({"_Copy here", "_Move here", "_Link here", "-", "gtk-cancel"}));
  EXPECT_EQ(listing(folder + "/sub"), std::vector<std::string>());
  EXPECT_TRUE(exists(source));
}

TEST_F(ViewDnd, ADragHeldNearTheBottomEdgeScrollsToTheEnd) {
  std::vector<std::string> names;
  // Names from file1000 to file1299 all have the same length, so the items come out alike in size.
  for (int i = 0; i < 300; ++i) names.push_back("file" + std::to_string(1000 + i) + ".txt");
  std::string folder = make_folder(names);
  show_view(DRAVIK_TYPE_ICON_VIEW, folder, 400, 300);
  ASSERT_TRUE(wait_for([&] { return rows().size() == names.size(); }));
  kal::test::run_until_idle(300);
  GtkAdjustment* vadjustment = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(view_));
  // The largest value an adjustment reaches is its upper bound less one page: 2000 of content in a
  // page of 300 would end at 1700.
  double end = gtk_adjustment_get_upper(vadjustment) - gtk_adjustment_get_page_size(vadjustment);
  ASSERT_GT(end, 200) << "the folder must not fit the view";
  EXPECT_EQ(gtk_adjustment_get_value(vadjustment), 0);

  std::string source = make_file("out/a.txt", "a");
  Peer peer({"uris", uri_of(source)});
  int sx, sy, tx, ty, x, y;
  ASSERT_TRUE(peer.places(&sx, &sy, &tx, &ty));
  GtkAllocation a;
  gtk_widget_get_allocation(child(), &a);
  // In the middle of the width and 10 pixels above the bottom edge, near enough to the edge to
  // make the view scroll.
  root_point(a.width / 2, a.height - 10, &x, &y);
  GdkWindow* root = gdk_get_default_root_window();
  kal::test::move_pointer(root, sx, sy);
  kal::test::run_until_idle(100);
  // drag() is not used because it releases the button at the end; here the pointer has to rest at
  // the edge with the button down.
  kal::test::press_button(1);
  for (int i = 1; i <= 10; ++i) {
    kal::test::move_pointer(root, sx + (x - sx) * i / 10, sy + (y - sy) * i / 10);
    kal::test::run_until_idle(30);
  }
  // Held there, the view keeps scrolling until the end of its content.
  EXPECT_TRUE(wait_for([&] { return gtk_adjustment_get_value(vadjustment) >= end; }))
      << gtk_adjustment_get_value(vadjustment) << " of " << end;
  // Escape ends the drag while the button is still held. Released first, the button would drop the
  // file into the folder.
  kal::test::key_down(GDK_Escape);
  kal::test::key_up(GDK_Escape);
  kal::test::release_button(1);
  kal::test::run_until_idle(300);
  EXPECT_EQ(listing(folder).size(), names.size()) << "the cancelled drag dropped nothing";
}

TEST_F(ViewDnd, DraggedOutTheViewGivesItsSelectionAsUris) {
  std::string folder = make_folder({"a.txt", "b.txt"});
  show_view(DRAVIK_TYPE_ICON_VIEW, folder);
  // The peer is the target in this test, so the URI that it offers itself is never used.
  Peer peer({"uris", "file:///nothing"});
  int sx, sy, tx, ty, x, y;
  ASSERT_TRUE(peer.places(&sx, &sy, &tx, &ty));
  root_point_of("a.txt", &x, &y);
  // The click selects a.txt alone; the data checked below must name this file and not b.txt.
  kal::test::click(gdk_get_default_root_window(), x, y);
  kal::test::run_until_idle(300);
  drag(x, y, tx, ty);
  std::string data = peer.line("data");
  EXPECT_EQ(data, "data\t" + uri_of(folder + "/a.txt"));
  EXPECT_TRUE(exists(folder + "/a.txt"));
  // Only the start of the line is compared, because more fields may follow the type.
  EXPECT_EQ(peer.line("drop").substr(0, std::string("drop\ttext/uri-list").size()), "drop\ttext/uri-list");
}

// Follows the direct save protocol: the source offers a file name, the target answers with the
// full URI, and the source writes the file itself. The "xds" line of the peer is the URI that it
// was given.
TEST_F(ViewDnd, ADocumentSavedByDraggingLandsInTheFolderUnderThePointer) {
  std::string folder = make_folder({"sub/"});
  show_view(DRAVIK_TYPE_ICON_VIEW, folder);
  {
    SCOPED_TRACE("into the folder row");
    Peer peer({"xds", "Report.txt"});
    drop_from(peer, "sub");
    EXPECT_EQ(peer.line("xds"), "xds\t" + uri_of(folder + "/sub/Report.txt"));
    EXPECT_TRUE(wait_for([&] { return exists(folder + "/sub/Report.txt"); }));
  }
  {
    SCOPED_TRACE("the source fails");
    Peer peer({"xds", "Failed.txt", "F"});
    drop_from(peer);
    EXPECT_EQ(peer.line("xds"), "xds\t" + uri_of(folder + "/Failed.txt"));
    // The line is there but its value is empty, so the view has cleared the property after the
    // failed save.
    EXPECT_EQ(peer.line("xds-after"), "xds-after\t") << "the property is emptied";
    EXPECT_FALSE(exists(folder + "/Failed.txt"));
  }
}

TEST_F(ViewDnd, AnExistingNameIsReplacedOnlyWhenTheUserAgrees) {
  std::string folder = make_folder({"Report.txt"});
  show_view(DRAVIK_TYPE_ICON_VIEW, folder);
  // The order matters: the cancelled case expects the file as make_folder wrote it, with its own
  // name as the content, and the second case overwrites it.
  struct Case {
    const char* name;
    int response;
    std::string content;
  } cases[] = {
      {"cancelled", GTK_RESPONSE_CANCEL, "Report.txt"},
      {"replaced", GTK_RESPONSE_YES, "saved by dnd-peer\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set up before the drop, because the question appears while the drop is being handled.
    DialogAnswerer answerer({c.response});
    Peer peer({"xds", "Report.txt"});
    drop_from(peer);
    ASSERT_TRUE(wait_for([&] { return !answerer.seen().empty(); }));
    peer.line("end");
    EXPECT_TRUE(wait_for([&] { return read_file(folder + "/Report.txt") == c.content; }))
        << read_file(folder + "/Report.txt");
    // The peer gets a URI only after the user has agreed; a refusal ends the drag without one.
    EXPECT_EQ(peer.has("xds\t"), c.response == GTK_RESPONSE_YES);
  }
}

TEST_F(ViewDnd, HostileDirectSaveNamesWriteNothing) {
  std::string folder = make_folder({"sub/"});
  show_view(DRAVIK_TYPE_ICON_VIEW, folder);
  // Names travel to the peer in hex, because a program argument can't hold a NUL byte; "../"
  // becomes "2e2e2f". The loop reads unsigned char, so a byte above 0x7f isn't sign-extended into
  // a longer number.
  auto hex = [](const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
      // Two digits and the closing NUL.
      char b[3];
      std::snprintf(b, sizeof b, "%02x", c);
      out += b;
    }
    return out;
  };
  struct Case {
    const char* name;
    // A std::string with a given length keeps what follows an inner NUL: the 13 bytes are
    // "ok.txt", the NUL and "/etc/x". The name of 256 bytes is one longer than the 255 that common
    // file systems allow.
    std::string bytes;
    const char* type;
    const char* format;
    bool message;  // refused with the message, else refused silently
  } cases[] = {
      {"slash", "../escape.txt", "text/plain", "8", true},
      {"dot", ".", "text/plain", "8", true},
      {"dot dot", "..", "text/plain", "8", true},
      {"NUL inside", std::string("ok.txt\0/etc/x", 13), "text/plain", "8", true},
      {"too long", std::string(256, 'x'), "text/plain", "8", true},
      {"other type", "typed.txt", "UTF8_STRING", "8", true},
      {"wide format", "wide.txt", "text/plain", "16", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogAnswerer answerer({GTK_RESPONSE_CLOSE});
    Peer peer({"xds-raw", hex(c.bytes), c.type, c.format});
    drop_from(peer, "sub");
    peer.line("end");
    kal::test::run_until_idle(200);
    EXPECT_FALSE(peer.has("xds\t")) << "a URI was handed out";
    // An ASSERT, because the next check takes the first element of the list.
    ASSERT_EQ(answerer.seen().size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(answerer.seen()[0].text, "Invalid filename provided by XDS drag site.");
    }
    // Both levels are checked: dropped on "sub", a name with "../" would end up in the folder
    // above it.
    EXPECT_EQ(listing(folder), std::vector<std::string>({"sub"}));
    EXPECT_EQ(listing(folder + "/sub"), std::vector<std::string>());
  }
}

TEST_F(ViewDnd, ABrowserLinkBecomesALinkFile) {
  // The plain name is taken beforehand, so the new file has to get the number 0 and the old one
  // has to stay.
  std::string folder = make_folder({"Example.desktop"});
  show_view(DRAVIK_TYPE_ICON_VIEW, folder);
  Peer peer({"link", "https://example.org/page", "Example"});
  drop_from(peer);
  std::string made = folder + "/Example0.desktop";
  ASSERT_TRUE(wait_for([&] { return exists(made); }));
  KAL_REQUIRE_PROGRAM("desktop-file-validate");
  kal::GChars validator(g_find_program_in_path("desktop-file-validate"));
  if (validator) {
    // The validator prints nothing about a correct file, so any output at all is an error.
    auto result = kal::test::run_command({validator.get(), made});
    // Not even the deprecated Encoding key: nothing may be wrong.
    EXPECT_EQ(result.out + result.err, "");
  }
  GKeyFile* key_file = g_key_file_new();
  ASSERT_TRUE(g_key_file_load_from_file(key_file, made.c_str(), G_KEY_FILE_NONE, nullptr));
  kal::GChars url(g_key_file_get_string(key_file, "Desktop Entry", "URL", nullptr));
  kal::GChars type(g_key_file_get_string(key_file, "Desktop Entry", "Type", nullptr));
  EXPECT_STREQ(url.get(), "https://example.org/page");
  EXPECT_STREQ(type.get(), "Link");
  g_key_file_free(key_file);
}

// Links planted at the names a link file would take are taken names: the
// drop neither writes through them nor replaces them.
TEST_F(ViewDnd, PlantedSymbolicLinksAtTheLinkFileNamesAreSkipped) {
  std::string folder = make_folder({});
  std::string kept = make_file("kept.txt", "the target's own bytes\n");
  std::string never = home() + "/never-made.txt";
  // One link points to an existing file and the next to a name that doesn't exist. Writing through
  // the first would change kept.txt, and writing through the second would create never-made.txt.
  ASSERT_EQ(symlink(kept.c_str(), (folder + "/Example.desktop").c_str()), 0);
  ASSERT_EQ(symlink(never.c_str(), (folder + "/Example0.desktop").c_str()), 0);
  show_view(DRAVIK_TYPE_ICON_VIEW, folder);
  Peer peer({"link", "https://example.org/page", "Example"});
  drop_from(peer);
  // With Example.desktop and Example0.desktop taken, the count goes on to 1.
  std::string made = folder + "/Example1.desktop";
  ASSERT_TRUE(wait_for([&] { return exists(made); })) << "the next free name";
  EXPECT_NE(read_file(made).find("URL=https://example.org/page"), std::string::npos) << read_file(made);
  EXPECT_EQ(read_file(kept), "the target's own bytes\n");
  EXPECT_FALSE(exists(never)) << "a dangling link was followed";
  for (const char* name : {"/Example.desktop", "/Example0.desktop"}) {
    struct stat st;
    // lstat describes the link itself, where stat would follow it and fail on the dangling one.
    ASSERT_EQ(lstat((folder + name).c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << name << " was replaced";
  }
  EXPECT_EQ(listing(folder), std::vector<std::string>({"Example.desktop", "Example0.desktop", "Example1.desktop"}));
}

TEST_F(ViewDnd, FoldersThatTakeNoNewFilesRefuseLinksAndSavesDuringTheDrag) {
  std::string folder = make_folder({});
  std::string trash_files = home() + "/.local/share/Trash/files";
  g_mkdir_with_parents(trash_files.c_str(), 0700);
  struct Case {
    const char* name;
    std::string shown;
    bool read_only;
    std::vector<std::string> peer;
  } cases[] = {
      {"link into the trash", "trash:///", false, {"link", "https://example.org/", "Example"}},
      {"save into the trash", "trash:///", false, {"xds", "Report.txt"}},
      {"link into a read-only folder", folder, true, {"link", "https://example.org/", "Example"}},
      {"save into a read-only folder", folder, true, {"xds", "Report.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // What the folder's information says decides; as root the disk would
    // let anything be written.
    kal::Ref<DravikFile> read_only;
    // The holder is declared outside the condition, so the altered file object stays alive until
    // the case ends, while the view shows the folder.
    if (c.read_only)
      read_only = file_with(folder, [](DravikVfsInfo* info) {
        info->flags = DravikVfsFileFlags(info->flags & ~DRAVIK_VFS_FILE_FLAGS_WRITABLE);
      });
    // Each case shows a view of its own, so the window of the case before it is closed first.
    if (window_) gtk_widget_destroy(window_);
    show_view(DRAVIK_TYPE_ICON_VIEW, c.shown);
    Peer peer(c.peer);
    drop_from(peer);
    peer.line("end");
    kal::test::run_until_idle(300);
    // The refusal must come before the drop: the peer is never told a place, and neither the
    // folder nor the trash gains a file.
    EXPECT_FALSE(peer.has("xds\t")) << "a place to save was handed out";
    EXPECT_EQ(listing(folder), std::vector<std::string>());
    EXPECT_EQ(listing(trash_files), std::vector<std::string>());
  }
}

TEST_F(ViewDnd, ALinkGoesToTheDesktopItemEditorWhenThereIsOne) {
  std::string folder = make_folder({});
  std::string bin = make_dir("bin");
  std::string record = home() + "/editor-args";
  make_file("bin/ruk-desktop-item-edit",
            "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > '" + record + "'\n", 0755);
  // Copied into a string at once, since the pointer from getenv may not outlast the change of the
  // variable.
  std::string old_path = g_getenv("PATH") ? g_getenv("PATH") : "";
  g_setenv("PATH", (bin + ":" + old_path).c_str(), TRUE);
  show_view(DRAVIK_TYPE_ICON_VIEW, folder);
  Peer peer({"link", "https://example.org/a b", "My Page"});
  drop_from(peer);
  // The folder is the last argument and so the last thing written; once it is there the record is
  // complete. The first line names the same folder but without brackets, so it doesn't end the
  // wait too early.
  bool done = wait_for([&] { return read_file(record).find("[" + folder + "]") != std::string::npos; });
  // PATH is put back before the ASSERT, which would otherwise leave the test with the changed
  // value in place.
  g_setenv("PATH", old_path.c_str(), TRUE);
  ASSERT_TRUE(done);
  EXPECT_EQ(read_file(record), folder + "\n[--type=Link]\n[--url]\n[https://example.org/a b]\n[--name]\n[My Page]\n"
                                        "[--create-new]\n[" + folder + "]\n");
  EXPECT_EQ(listing(folder), std::vector<std::string>()) << "the editor makes the file, not the view";
}

}  // namespace
