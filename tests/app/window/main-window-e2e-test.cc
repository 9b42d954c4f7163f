// The real kalmora program under the test X server, driven with xdotool as
// a user would: double clicks into folders, BackSpace, the history keys,
// typing a location with completion, a path-bar button, opening a text file
// with its default application, a folder deleted behind the window's back
// and a hostile view type stored for a folder. The window title names the
// folder shown ("NAME - File Manager").
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/kal-io.h"
#include "tests/app/window/program-fixture.h"
#include "tests/support/kal-test-env.h"

namespace kal::test {
namespace {

class KalmoraWindowTest : public ProgramWindowTest {
 protected:
  // Starts the program on FOLDER and waits for its window.
  void start(const std::string& folder) {
    std::string program = build_dir() + "/kalmora";
    std::vector<gchar*> argv = {const_cast<gchar*>(program.c_str()), const_cast<gchar*>(folder.c_str()), nullptr};
    Error error;
    ASSERT_TRUE(g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid_,
                              error.out()))
        << error.message();
    CommandResult found = run_command({"timeout", "20", "xdotool", "search", "--sync", "--class", "kalmora"});
    ASSERT_EQ(found.status, 0) << found.err;
    // The class matches the client leader too: the main window is the one
    // with a title.
    gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (window_.empty() && g_get_monotonic_time() < end) {
      CommandResult named = run_command({"xdotool", "search", "--name", " - File Manager$"});
      if (named.status == 0 && !named.out.empty()) window_ = named.out.substr(0, named.out.find('\n'));
      if (window_.empty()) g_usleep(50000);
    }
    ASSERT_FALSE(window_.empty()) << "no main window";
    run_command({"xdotool", "windowfocus", "--sync", window_});
  }

  // Waits until the window shows the folder of that name.
  bool shows(const std::string& name) {
    std::string expected = name + " - File Manager";
    gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (title() != expected) {
      if (g_get_monotonic_time() > end) return false;
      g_usleep(50000);
    }
    return true;
  }
  // Waits until the preferences file keeps VIEW as the last view.
  bool keeps_last_view(const std::string& view) {
    std::string expected = "LastView=" + view + "\n";
    gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    for (;;) {
      gchar* contents = nullptr;
      if (g_file_get_contents(path("home/.config/Dravik/dravikrc").c_str(), &contents, nullptr, nullptr)) {
        bool found = std::strstr(contents, expected.c_str()) != nullptr;
        g_free(contents);
        if (found) return true;
      }
      if (g_get_monotonic_time() > end) return false;
      g_usleep(50000);
    }
  }
  // Where the item NAME is in the window the program opens on FOLDER.
  void find_item(const std::string& folder, const std::string& name) {
    ASSERT_TRUE(item_place(folder, name, &item_x_, &item_y_, &view_));
  }
  void double_click_item() {
    run_command({"xdotool", "mousemove", "--window", window_, std::to_string(item_x_), std::to_string(item_y_)});
    g_usleep(200000);
    run_command({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"});
  }
  void click_at(int x, int y) {
    run_command({"xdotool", "mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
    g_usleep(200000);
    run_command({"xdotool", "click", "1"});
  }

  std::string view_;  // the view type the probe's window showed
  int item_x_ = -1;
  int item_y_ = -1;
};

TEST_F(KalmoraWindowTest, DoubleClickBackSpaceAndHistory) {
  make_dir("top/inner");
  ASSERT_NO_FATAL_FAILURE(find_item(home() + "/top", "inner"));
  start(home() + "/top");
  ASSERT_TRUE(shows("top")) << title();
  double_click_item();
  ASSERT_TRUE(shows("inner")) << title();
  screenshot("window-inner");
  keys("BackSpace");
  ASSERT_TRUE(shows("top")) << title();
  keys("alt+Left");
  EXPECT_TRUE(shows("inner")) << title();
  keys("alt+Right");
  EXPECT_TRUE(shows("top")) << title();
  EXPECT_TRUE(alive());
}

TEST_F(KalmoraWindowTest, ViewAcceleratorsSwitchTheViewAndTheChoiceIsKept) {
  make_dir("pictures/Folder");
  for (const char* name : {"a.txt", "b.kdoc", "c.kpic"}) make_file(std::string("pictures/") + name, "x");
  start(home() + "/pictures");
  ASSERT_TRUE(shows("pictures")) << title();
  // The preferences file says which view the window shows: a browser
  // window keeps each view it is switched to.
  const struct {
    const char* keys;
    const char* kept;
    const char* shot;
  } steps[] = {
      {"ctrl+alt+l", "DravikCompactView", "window-compact"},
      {"ctrl+alt+t", "DravikThumbnailsView", "window-thumbnails"},
      {"ctrl+alt+i", "DravikIconView", "window-icons"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.keys);
    keys(step.keys);
    EXPECT_TRUE(keeps_last_view(step.kept));
    screenshot(step.shot);
  }
  EXPECT_TRUE(shows("pictures")) << title();
  EXPECT_TRUE(alive());
}

TEST_F(KalmoraWindowTest, ControlLTypesALocationWithCompletion) {
  make_dir("Documents/letters");
  make_dir("Music");
  start(home());
  ASSERT_TRUE(shows("home")) << title();
  keys("ctrl+l");
  // "Docu" completes to the one folder that begins so.
  type(home() + "/Docu");
  g_usleep(500000);
  screenshot("window-completion");
  keys("Tab");
  type("let");
  g_usleep(300000);
  keys("Tab");
  keys("Return");
  EXPECT_TRUE(shows("letters")) << title();
}

TEST_F(KalmoraWindowTest, PathBarButtonOpensItsFolder) {
  write_file("home/.config/Dravik/dravikrc",
             "[Configuration]\nShowButtonsLocationBar=TRUE\nShowEntryLocationBar=FALSE\n");
  make_dir("alpha/beta/gamma");
  start(home() + "/alpha/beta/gamma");
  ASSERT_TRUE(shows("gamma")) << title();
  screenshot("window-pathbar");
  // The buttons run from the left; "gamma" is the last, its parent before
  // it. Walk along the row until a click lands on "beta".
  bool moved = false;
  for (int x = 600; x > 0 && !moved; x -= 30) {
    click_at(x, 42);
    g_usleep(300000);
    std::string now = title();
    if (now == "beta - File Manager") moved = true;
    else if (now != "gamma - File Manager") break;
  }
  EXPECT_TRUE(moved) << title();
}

TEST_F(KalmoraWindowTest, OpensATextFileWithItsDefaultApplication) {
  add_application("recorder.desktop", "Recorder", "text/plain;");
  make_file("notes/todo.txt", "milk\n");
  ASSERT_NO_FATAL_FAILURE(find_item(home() + "/notes", "todo.txt"));
  start(home() + "/notes");
  ASSERT_TRUE(shows("notes")) << title();
  double_click_item();
  ASSERT_TRUE(wait_opened(1));
  std::vector<std::string> runs = opened();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], "Recorder todo.txt");
  EXPECT_TRUE(shows("notes")) << title();
}

TEST_F(KalmoraWindowTest, DeletingTheShownFolderLandsInItsParent) {
  make_dir("parent/doomed/deeper");
  start(home() + "/parent/doomed/deeper");
  ASSERT_TRUE(shows("deeper")) << title();
  run_command({"rm", "-rf", home() + "/parent/doomed"});
  EXPECT_TRUE(shows("parent")) << title();
  EXPECT_TRUE(alive());
}

TEST_F(KalmoraWindowTest, HostileStoredViewTypeOpensTheIconView) {
  std::string folder = make_dir("hostile");
  make_dir("hostile/within");
  const char* types[] = {"GtkWindow", "DravikStandardView"};
  for (const char* type_name : types) {
    SCOPED_TRACE(type_name);
    CommandResult stored = run_command({probe_program(), "meta", "set", folder, "view-type", type_name});
    ASSERT_EQ(stored.status, 0) << stored.err;
    ASSERT_NO_FATAL_FAILURE(find_item(folder, "within"));
    EXPECT_EQ(view_, "DravikIconView");
    start(folder);
    ASSERT_TRUE(shows("hostile")) << title();
    // An icon view: the folder's one item opens with a double click.
    double_click_item();
    EXPECT_TRUE(shows("within")) << title();
    EXPECT_TRUE(alive());
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
    window_.clear();
  }
}

// The thumbnails view captions an image with the image's own size at every
// zoom, also where the thumbnail of a smaller zoom is made from the larger
// thumbnail (whose size it is not).
TEST_F(KalmoraWindowTest, ThumbnailCaptionsGiveTheImagesOwnSizeAtEveryZoom) {
  const std::string folder = make_dir("charts");
  for (const char* image : {"2100x2100 xc:teal compare-boxplot.png", "300x200 xc:red small.png"}) {
    GStrv words(g_strsplit(image, " ", -1));
    CommandResult made =
        run_command({"convert", "-size", words.get()[0], words.get()[1], folder + "/" + words.get()[2]});
    ASSERT_EQ(made.status, 0) << made.err;
  }
  const std::string rc = "[Configuration]\nLastSidePane=void\nLastView=DravikThumbnailsView\n";
  auto keeps_zoom = [&](const std::string& level) {
    const std::string expected = "LastThumbnailsViewZoomLevel=DRAVIK_ZOOM_LEVEL_" + level + "\n";
    gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (read_file(path("home/.config/Dravik/dravikrc")).find(expected) == std::string::npos) {
      if (g_get_monotonic_time() > end) return false;
      g_usleep(50000);
    }
    return true;
  };
  auto caption = [&](int zoom_out) {
    CommandResult items =
        run_command({probe_program(), "window-items", "--zoom-out", std::to_string(zoom_out), "--captions", folder});
    EXPECT_EQ(items.status, 0) << items.err;
    const std::string key = "caption\tcompare-boxplot.png\t";
    gsize at = items.out.find(key);
    if (at == std::string::npos) return "no caption in " + items.out;
    return items.out.substr(at + key.size(), items.out.find('\n', at) - at - key.size());
  };

  // As the user met it: the real program, Zoom Out twice.
  write_file("home/.config/Dravik/dravikrc", rc);
  start(folder);
  ASSERT_TRUE(shows("charts")) << title();
  keys("ctrl+minus");
  ASSERT_TRUE(keeps_zoom("WAV"));
  keys("ctrl+minus");
  ASSERT_TRUE(keeps_zoom("LARGEST"));
  g_usleep(1500000);
  screenshot("thumbnails-zoomed-out");
  stop();
  EXPECT_EQ(caption(0).substr(0, 10), "2100x2100 ") << "at the zoom the program kept";

  // Every zoom, each from a fresh cache at the view's first zoom: the
  // largest thumbnail is made first, the smaller ones from it.
  for (int zoom_out = 0; zoom_out <= 4; ++zoom_out) {
    SCOPED_TRACE(zoom_out);
    write_file("home/.config/Dravik/dravikrc", rc);
    remove_tree(home() + "/.cache/thumbnails");
    EXPECT_EQ(caption(zoom_out).substr(0, 10), "2100x2100 ");
  }
}

}  // namespace
}  // namespace kal::test
