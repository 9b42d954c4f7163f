// The application object: its window list and the quit rule, command-line
// names, and the file operations run end to end through real jobs, with
// their questions answered in the real dialogs.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/core/dravik-application.h"
#include "app/dialogs/dravik-renamer-dialog.h"
#include "app/core/dravik-preferences.h"
#include "app/core/dravik-progress-dialog.h"
#include "app/window/dravik-window.h"
#include "config/kal-holders.h"
#include "tests/app/core/dialog-fixture.h"
#include "tests/app/core/file-fixture.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"

namespace {

using kal::test::DialogAnswerer;
using kal::test::DialogInspector;

// Exercises the application object with real windows and real file jobs inside the fixture's own
// home folder. The fixture holds one reference to the shared object, and the tests hand it windows
// to keep or start operations on files, links and the trash. Jobs finish on the main loop, so a
// test starts one, runs wait_for_jobs and then looks at the disk. Questions are answered by a
// DialogAnswerer, or by a DialogInspector with a queue of replies, which has to exist before the
// operation starts. The trash is the one below the home folder, filled by hand where a test needs
// old entries.
struct PathListDeleter {
  void operator()(GList* list) const { dravik_vfs_path_list_free(list); }
};
using PathList = std::unique_ptr<GList, PathListDeleter>;

class Application : public kal::test::FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    // Adopting takes over the reference the call returns without adding another. That makes
    // application_.reset() drop the last one, which several tests rely on to see the object go.
    application_ = kal::adopt(dravik_application_get());
  }
  void TearDown() override {
    // Empty when SetUp skipped. Otherwise the order matters: jobs end while the application still
    // lives, then the reference goes, then leftover sources run, and the home folder is torn down
    // last.
    if (application_) {
      EXPECT_TRUE(wait_for_jobs());
      application_.reset();
    }
    kal::test::run_until_idle();
    FileTest::TearDown();
  }

  DravikApplication* app() const { return application_.get(); }

  // Every job's progress dialog is gone once its job ended.
  bool wait_for_jobs() {
    // A progress dialog counts as a window from the start of its job, even while hidden, so "no
    // windows" means "no jobs". A window that a test handed over and left open would keep this
    // waiting too.
    return wait_for([&] { return !dravik_application_has_windows(app()); });
  }

  static PathList paths(std::initializer_list<std::string> names) {
    GList* list = nullptr;
    // Appending keeps the order of the names, which decides the order of the sources in a job. The
    // list owns its paths, and PathList frees both.
    for (const auto& n : names) list = g_list_append(list, dravik_vfs_path_new(n.c_str(), nullptr));
    return PathList(list);
  }

  std::string trash_dir(const std::string& relative = "") const {
    return home() + "/.local/share/Trash" + (relative.empty() ? "" : "/" + relative);
  }
  // A file in the trash as another program leaves it: the file below
  // "files" and its record below "info". Returns its trash URI.
  std::string put_in_trash(const std::string& name, const std::string& original_path,
                           const std::string& contents = "x") {
    // Names for write_file start at the fixture's root, hence the leading "home/", while those for
    // make_file and make_dir start at the home folder itself.
    write_file("home/.local/share/Trash/files/" + name, contents);
    write_file("home/.local/share/Trash/info/" + name + ".trashinfo",
               "[Trash Info]\nPath=" + original_path + "\nDeletionDate=2020-01-02T03:04:05\n");
    return "trash:///0-" + name;
  }
  // The test follows symbolic links, so a link whose target is gone counts as missing.
  static bool exists(const std::string& file) { return g_file_test(file.c_str(), G_FILE_TEST_EXISTS); }

  // The primary texts of the message dialogs an answerer saw.
  static std::vector<std::string> texts(const DialogAnswerer& answerer) {
    std::vector<std::string> t;
    // Dialogs recorded without a text are left out, so callers can compare the list with the
    // questions and errors they expect.
    for (const auto& s : answerer.seen())
      if (!s.text.empty()) t.push_back(s.text);
    return t;
  }

  kal::Ref<DravikApplication> application_;
};

TEST_F(Application, OneObjectUntilTheLastReferenceGoes) {
  auto again = kal::adopt(dravik_application_get());
  EXPECT_EQ(again.get(), app());
  again.reset();
  // A plain pointer without a reference, so that it does not itself keep the object alive.
  GObject* first = G_OBJECT(app());
  bool gone = false;
  g_object_weak_ref(first, [](gpointer data, GObject*) { *static_cast<bool*>(data) = true; }, &gone);
  application_.reset();
  EXPECT_TRUE(gone);
  // A new object may land at the address of the old one, so the check below looks at its type and
  // not at the pointer.
  application_ = kal::adopt(dravik_application_get());
  EXPECT_TRUE(DRAVIK_IS_APPLICATION(app()));
}

TEST_F(Application, KeepsTheAcceleratorMapInTheConfigurationFolder) {
  // The map read at creation comes back, with what changed meanwhile, when
  // the application goes.
  application_.reset();
  // Written while no application exists: the file is read at creation and written back at the end,
  // so an object still alive would miss this text and later replace it.
  write_file("home/.config/Dravik/accels.scm", "(gtk_accel_path \"<Actions>/Test/open\" \"<Control>o\")\n");
  application_ = kal::adopt(dravik_application_get());
  GtkAccelKey key;
  ASSERT_TRUE(gtk_accel_map_lookup_entry("<Actions>/Test/open", &key));
  EXPECT_EQ(key.accel_key, guint(GDK_o));
  EXPECT_EQ(key.accel_mods, GDK_CONTROL_MASK);
  gtk_accel_map_change_entry("<Actions>/Test/open", GDK_p, GDK_CONTROL_MASK, TRUE);
  application_.reset();
  std::string saved = read_file(home() + "/.config/Dravik/accels.scm");
  // The entry went in as <Control>o and comes out as <Primary>p. The key is the one changed above,
  // and <Primary> is the name GTK writes for the Control modifier here.
  EXPECT_NE(saved.find("(gtk_accel_path \"<Actions>/Test/open\" \"<Primary>p\")"), std::string::npos) << saved;
}

// Of the three calls, the first and the last change the value and the middle one repeats it, which
// makes two notifications. This counts on the property being FALSE at first.
TEST_F(Application, DaemonPropertyNotifiesOnlyChanges) {
  kal::test::SignalCount notified(app(), "notify::daemon");
  dravik_application_set_daemon(app(), TRUE);
  dravik_application_set_daemon(app(), TRUE);
  EXPECT_TRUE(dravik_application_get_daemon(app()));
  dravik_application_set_daemon(app(), FALSE);
  EXPECT_EQ(notified.count, 2);
}

TEST_F(Application, TakenWindowsGetGroupsOfTheirOwnUnlessTransient) {
  GtkWidget* main = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(main));
  dravik_application_take_window(app(), GTK_WINDOW(main));
  dravik_application_take_window(app(), GTK_WINDOW(other));
  GtkWindowGroup* main_group = gtk_window_get_group(GTK_WINDOW(main));
  // The dialog joins the group of its parent by hand before it is taken. Taking a transient window
  // has to leave that group alone, while the two others each get a new one.
  gtk_window_group_add_window(main_group, GTK_WINDOW(dialog));
  dravik_application_take_window(app(), GTK_WINDOW(dialog));

  // For a null window GTK returns the default group, the one shared by windows that belong to no
  // group of their own.
  EXPECT_NE(main_group, gtk_window_get_group(nullptr));
  EXPECT_NE(main_group, gtk_window_get_group(GTK_WINDOW(other)));
  EXPECT_EQ(gtk_window_get_group(GTK_WINDOW(dialog)), main_group);
  EXPECT_TRUE(dravik_application_has_windows(app()));
  // Only main windows count as windows of the program; none of these is one.
  EXPECT_EQ(dravik_application_get_windows(app()), nullptr);

  // The main window goes last, so the check before it shows that a single remaining window is
  // enough to keep the answer true.
  gtk_widget_destroy(dialog);
  gtk_widget_destroy(other);
  EXPECT_TRUE(dravik_application_has_windows(app()));
  gtk_widget_destroy(main);
  EXPECT_FALSE(dravik_application_has_windows(app()));
}

TEST_F(Application, TheLastWindowToGoEndsTheMainLoop) {
  struct Case {
    const char* name;
    bool dialog;
  } cases[] = {{"window", false}, {"dialog", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GtkWidget* first = c.dialog ? gtk_dialog_new() : gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* second = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    dravik_application_take_window(app(), GTK_WINDOW(first));
    dravik_application_take_window(app(), GTK_WINDOW(second));
    // The second window goes first, from an idle, and the loop has to survive that because one
    // window is left. The first follows after 50 ms, and its end has to make gtk_main return.
    g_idle_add([](gpointer w) -> gboolean { gtk_widget_destroy(GTK_WIDGET(w)); return FALSE; }, second);
    g_timeout_add(50, [](gpointer w) -> gboolean { gtk_widget_destroy(GTK_WIDGET(w)); return FALSE; }, first);
    // Should the rule fail, this ends the loop instead and says so.
    bool timed_out = false;
    guint guard = g_timeout_add_seconds(20, [](gpointer data) -> gboolean {
      *static_cast<bool*>(data) = true;
      gtk_main_quit();
      return FALSE;
    }, &timed_out);
    gtk_main();
    EXPECT_FALSE(timed_out);
    // The guard has removed itself if it fired, by returning FALSE. Removing it again would make
    // GLib complain about an unknown source.
    if (!timed_out) g_source_remove(guard);
  }
}

TEST_F(Application, AWindowGoneBeforeTheLoopRunsQuitsNothing) {
  // GTK logs a critical message when gtk_main_quit is called with no loop running, so a quit at
  // the wrong moment shows up in this count.
  kal::test::LogCapture log;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  dravik_application_take_window(app(), GTK_WINDOW(window));
  gtk_widget_destroy(window);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0) << log.dump();
  EXPECT_FALSE(dravik_application_has_windows(app()));

  // No quit is left pending for a loop that starts later.
  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  dravik_application_take_window(app(), GTK_WINDOW(window));
  bool ran = false;
  // A quit left over from the first window would end the loop before these 100 ms are up, and
  // "ran" would still be false. Destroying the second window here is what ends the loop in the
  // normal case.
  g_timeout_add(100, [](gpointer data) -> gboolean {
    auto* pair = static_cast<std::pair<bool*, GtkWidget*>*>(data);
    *pair->first = true;
    gtk_widget_destroy(pair->second);
    return FALSE;
  }, new std::pair<bool*, GtkWidget*>(&ran, window));
  gtk_main();
  EXPECT_TRUE(ran);
}

TEST_F(Application, FinalisingDestroysTheWindowsLeft) {
  kal::test::LogCapture log;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  dravik_application_take_window(app(), GTK_WINDOW(window));
  bool gone = false;
  // Nothing in the test destroys the window, so the signal can come from the end of the
  // application alone.
  g_signal_connect_swapped(window, "destroy", G_CALLBACK(+[](bool* g) { *g = true; }), &gone);
  application_.reset();
  EXPECT_TRUE(gone);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0) << log.dump();  // no gtk_main_quit outside a loop
}

TEST_F(Application, CommandLineNamesResolveAgainstTheWorkingDirectory) {
  make_dir("work");
  make_file("work/notes.txt");
  struct Case {
    const char* name;
    // Relative names are joined to home/work, the folder passed as working directory. So "." is
    // home/work itself, while "work" becomes home/work/work, which does not exist.
    std::vector<std::string> names;
    bool ok;
    std::vector<std::string> dialogs;  // primary texts
    std::string error;                 // start of the error message
    std::string shown;                 // the folder a main window shows, "" for none
  } cases[] = {
      // A folder opens in a main window.
      {"relative folder", {"."}, true, {}, "", home() + "/work"},
      {"absolute names are not joined", {home() + "/work"}, true, {}, "", home() + "/work"},
      {"URIs are not joined", {"file://" + home() + "/work"}, true, {}, "", home() + "/work"},
      {"not below the working directory", {"work"}, false, {"Failed to open \"work\"."},
       "Failed to open \"work\": ", ""},
      // The second name is missing: nothing is opened, not even the first.
      {"second missing", {".", "missing.txt"}, false, {"Failed to open \"missing.txt\"."},
       "Failed to open \"missing.txt\": ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No row expects more than one dialog; the second answer is there so that an unexpected one
    // gets closed as well.
    DialogAnswerer answerer({GTK_RESPONSE_CLOSE, GTK_RESPONSE_CLOSE});
    std::vector<gchar*> argv;
    // The strings stay owned by the row; the cast merely meets the gchar** parameter. The array
    // has to end with a null pointer, added below.
    for (const auto& n : c.names) argv.push_back(const_cast<gchar*>(n.c_str()));
    argv.push_back(nullptr);
    kal::Error error;
    gboolean ok = dravik_application_process_filenames(app(), (home() + "/work").c_str(), argv.data(), nullptr,
                                                       error.out());
    EXPECT_EQ(bool(ok), c.ok);
    EXPECT_EQ(texts(answerer), c.dialogs);
    // Just the start of the message is compared, as the reason after the colon comes from the
    // system. For rows without an error this compares two empty strings, and the next check tells
    // whether an error was set.
    EXPECT_EQ(std::string(error.message()).substr(0, c.error.size()), c.error);
    EXPECT_EQ(bool(error), !c.ok);
    GList* windows = dravik_application_get_windows(app());
    EXPECT_EQ(g_list_length(windows), c.shown.empty() ? 0u : 1u);
    for (GList* lp = windows; lp != nullptr; lp = lp->next) {
      DravikFile* folder = dravik_window_get_current_directory(DRAVIK_WINDOW(lp->data));
      ASSERT_NE(folder, nullptr);
      kal::GChars name(dravik_vfs_path_dup_string(folder->info->path));
      EXPECT_EQ(name.get(), c.shown);
      // Destroying windows during the walk does not disturb it, because the list is this test's
      // own and is freed afterwards. With the window gone, the next row starts from none.
      gtk_widget_destroy(GTK_WIDGET(lp->data));
    }
    g_list_free(windows);
    EXPECT_FALSE(dravik_application_has_windows(app()));
  }
}

TEST_F(Application, BulkRenameOpensTheRenamerOrNamesTheFileItCannotFind) {
  make_file("a.txt");
  std::vector<gchar*> argv = {const_cast<gchar*>("a.txt"), nullptr};
  kal::Error error;
  ASSERT_TRUE(dravik_application_bulk_rename(app(), home().c_str(), argv.data(), TRUE, nullptr, FALSE, error.out()))
      << error.message();
  GtkWidget* dialog = nullptr;
  // The call does not hand out its dialog, so it is looked for among all toplevels of the process.
  // The list is freed, but the windows in it are not owned.
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* lp = toplevels; lp != nullptr; lp = lp->next)
    if (DRAVIK_IS_RENAMER_DIALOG(lp->data)) dialog = GTK_WIDGET(lp->data);
  g_list_free(toplevels);
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Bulk Rename - Rename Multiple Files");
  EXPECT_TRUE(dravik_application_has_windows(app())) << "the renamer keeps the program running";
  gtk_widget_destroy(dialog);

  // The first name exists, so the failure has to come from the second. The message is compared
  // with g_strerror, which gives the system's text in the current language.
  std::vector<gchar*> missing = {const_cast<gchar*>("a.txt"), const_cast<gchar*>("gone.txt"), nullptr};
  kal::Error failure;
  EXPECT_FALSE(
      dravik_application_bulk_rename(app(), home().c_str(), missing.data(), TRUE, nullptr, FALSE, failure.out()));
  EXPECT_NE(std::string(failure.message()).find(g_strerror(ENOENT)), std::string::npos) << failure.message();
}

// Needs neither display nor home folder, since the function works on the text alone. A trailing
// slash is ignored, so "/home/u/dir/" gives "dir". Names such as ".." and "/" give NULL, because
// as a target they would mean a folder and not a new entry in it.
TEST(ApplicationTrashNames, OnlyAUsableBaseNameOfTheRecordIsTaken) {
  struct Case {
    const char* original;  // nullptr: no record
    const char* name;      // nullptr: the source's own name is used
  } cases[] = {
      {"/home/u/report.txt", "report.txt"},
      {"/home/u/dir/", "dir"},
      {"/home/u/..", nullptr},
      {"/home/u/.", nullptr},
      {"..", nullptr},
      {"", nullptr},
      {"/", nullptr},
      {nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.original ? c.original : "(none)");
    kal::GChars name(_dravik_application_trash_target_name(c.original));
    EXPECT_STREQ(name.get(), c.name);
  }
}

TEST_F(Application, CopyingIntoAFolderMakesOneTargetPerSource) {
  make_file("src/a.txt", "aaa");
  make_dir("src/sub");
  make_file("src/sub/b.txt", "bbb");
  make_dir("dst");
  auto sources = paths({home() + "/src/a.txt", home() + "/src/sub"});
  auto target = path_for(home() + "/dst");
  dravik_application_copy_into(app(), nullptr, sources.get(), target.get(), nullptr);
  // The copy has merely been started here. The window counted is there before the main loop has
  // run, and wait_for_jobs depends on that: otherwise it could return before the job began.
  ASSERT_TRUE(dravik_application_has_windows(app()));  // the job's progress dialog, hidden so far
  ASSERT_TRUE(wait_for_jobs());
  EXPECT_EQ(read_file(home() + "/dst/a.txt"), "aaa");
  EXPECT_EQ(read_file(home() + "/dst/sub/b.txt"), "bbb");
  // The source has to keep its contents, which tells a copy from a move.
  EXPECT_EQ(read_file(home() + "/src/a.txt"), "aaa");
}

TEST_F(Application, NewFilesReachTheCallersClosure) {
  make_file("a.txt", "a");
  make_dir("dst");
  struct Collected {
    std::vector<std::string> uris;
  } collected;
  // A swapped closure passes its data first, so the handler gets the collector before the list of
  // new paths.
  GClosure* closure = g_cclosure_new_swap(G_CALLBACK(+[](Collected* c, GList* path_list) {
    for (GList* l = path_list; l != nullptr; l = l->next) {
      kal::GChars uri(dravik_vfs_path_dup_uri(static_cast<DravikVfsPath*>(l->data)));
      c->uris.push_back(uri.get());
    }
  }), &collected, nullptr);
  // A new closure is floating. Taking a reference and then sinking it leaves the test with one of
  // its own, so the closure outlives the operation until the unref below.
  g_closure_ref(closure);
  g_closure_sink(closure);
  auto sources = paths({home() + "/a.txt"});
  auto target = path_for(home() + "/dst");
  dravik_application_link_into(app(), nullptr, sources.get(), target.get(), closure);
  ASSERT_TRUE(wait_for_jobs());
  g_closure_unref(closure);
  EXPECT_EQ(collected.uris, std::vector<std::string>{"file://" + home() + "/dst/a.txt"});
  // Reads the link itself instead of following it: it has to hold the full path of the source.
  gchar* link = g_file_read_link((home() + "/dst/a.txt").c_str(), nullptr);
  EXPECT_STREQ(link, (home() + "/a.txt").c_str());
  g_free(link);
}

TEST_F(Application, ARootSourceStartsNothing) {
  make_file("a.txt");
  make_dir("dst");
  struct Case {
    const char* name;
    void (*operation)(DravikApplication*, gpointer, GList*, DravikVfsPath*, GClosure*);
  } cases[] = {{"copy", dravik_application_copy_into}, {"link", dravik_application_link_into}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DialogAnswerer answerer({GTK_RESPONSE_CLOSE});
    // The root folder has no base name to make a target from. It stands second, so a copy of a.txt
    // would show that work began before all sources had been checked.
    auto sources = paths({home() + "/a.txt", "/"});
    auto target = path_for(home() + "/dst");
    c.operation(app(), nullptr, sources.get(), target.get(), nullptr);
    // The main loop has not been run by the test at this point, so the error dialog was shown and
    // closed within the call.
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].text, "Failed to launch operation.");
    EXPECT_EQ(answerer.seen()[0].secondary_text, std::string(g_strerror(EINVAL)) + ".");
    EXPECT_FALSE(dravik_application_has_windows(app()));
    // Gives a job started by mistake the time to create the file before its absence is checked.
    kal::test::run_until_idle(50);
    EXPECT_FALSE(exists(home() + "/dst/a.txt"));
  }
}

// A conflict asks through the replace question on top of the job's
// progress dialog, which shows itself at once for it.
class Conflicts : public Application {
 protected:
  struct Outcome {
    std::vector<std::string> questions;  // titles of replace questions
    bool progress_shown = false;
  };
  // Copies the named files from src to dst and plays the user. The inspector holds references to
  // the local outcome and queue, so the wait for the jobs has to come before the return.
  Outcome copy_answering(std::initializer_list<std::string> names, std::vector<int> answers) {
    Outcome outcome;
    std::deque<int> queue(answers.begin(), answers.end());
    DialogInspector inspector([&](GtkDialog* dialog) {
      const char* title = gtk_window_get_title(GTK_WINDOW(dialog));
      // Both the question and the progress dialog map during a job. The question is known by its
      // title, the progress dialog by its type.
      if (title != nullptr && std::string(title) == "Confirm to replace files") {
        outcome.questions.push_back(title);
        // The parent has to be on the screen already when the question maps; a question above a
        // hidden progress dialog would fail here.
        EXPECT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(gtk_window_get_transient_for(GTK_WINDOW(dialog)))));
        // One question more than there are answers gets Cancel, so the job ends and the test fails
        // on the count instead of hanging.
        int answer = queue.empty() ? GTK_RESPONSE_CANCEL : queue.front();
        if (!queue.empty()) queue.pop_front();
        kal::test::shoot_then_answer(dialog, "replace-in-job", answer);
      } else if (DRAVIK_IS_PROGRESS_DIALOG(dialog)) {
        outcome.progress_shown = true;
      }
    });
    std::vector<std::string> full;
    for (const auto& n : names) full.push_back(home() + "/src/" + n);
    GList* list = nullptr;
    for (const auto& f : full) list = g_list_append(list, dravik_vfs_path_new(f.c_str(), nullptr));
    PathList sources(list);
    auto target = path_for(home() + "/dst");
    dravik_application_copy_into(app(), nullptr, sources.get(), target.get(), nullptr);
    EXPECT_TRUE(wait_for_jobs());
    return outcome;
  }
};

TEST_F(Conflicts, EachAnswerDoesWhatItSays) {
  struct Case {
    const char* name;
    // Answers are used up in the order of the sources, a.txt first. With NO and then YES, a.txt
    // keeps "old a" and b.txt becomes "new b". A single YES_ALL settles both files, and a cancel
    // at a.txt ends the job before b.txt is asked about.
    std::vector<int> answers;
    size_t questions;
    const char* a;  // dst/a.txt afterwards
    const char* b;  // dst/b.txt afterwards
  } cases[] = {
      {"replace each", {DRAVIK_VFS_JOB_RESPONSE_YES, DRAVIK_VFS_JOB_RESPONSE_YES}, 2, "new a", "new b"},
      {"replace all asks once", {DRAVIK_VFS_JOB_RESPONSE_YES_ALL}, 1, "new a", "new b"},
      {"skip one", {DRAVIK_VFS_JOB_RESPONSE_NO, DRAVIK_VFS_JOB_RESPONSE_YES}, 2, "old a", "new b"},
      {"cancel ends the job", {GTK_RESPONSE_CANCEL}, 1, "old a", "old b"},
      {"closing the question cancels", {GTK_RESPONSE_DELETE_EVENT}, 1, "old a", "old b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All four files are written again for each row, because the row before may have replaced
    // those in dst.
    make_file("src/a.txt", "new a");
    make_file("src/b.txt", "new b");
    make_file("dst/a.txt", "old a");
    make_file("dst/b.txt", "old b");
    auto outcome = copy_answering({"a.txt", "b.txt"}, c.answers);
    EXPECT_EQ(outcome.questions.size(), c.questions);
    EXPECT_TRUE(outcome.progress_shown);
    EXPECT_EQ(read_file(home() + "/dst/a.txt"), c.a);
    EXPECT_EQ(read_file(home() + "/dst/b.txt"), c.b);
  }
}

TEST_F(Application, DeletingAskSAndThenDeletesPermanently) {
  // A selection with a file in the trash is deleted for good, the files
  // outside the trash with it, after the question.
  std::string trashed = put_in_trash("old.txt", home() + "/old.txt");
  make_file("a.txt");
  make_file("b.txt");
  struct Case {
    const char* name;
    int answer;
    bool deleted;
  } cases[] = {{"cancel", GTK_RESPONSE_CANCEL, false}, {"delete", GTK_RESPONSE_YES, true}};
  // The refused row comes first and has to leave everything in place, so that the second row still
  // finds the three files to delete.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each release() passes a file's reference to the list, and the FileList gives them all back
    // at the end of the row.
    kal::FileList files(g_list_append(g_list_append(g_list_append(nullptr, file_for(home() + "/a.txt").release()),
                                                    file_for(home() + "/b.txt").release()),
                                      file_for(trashed).release()));
    DialogAnswerer answerer({c.answer});
    std::vector<kal::test::ButtonSeen> buttons;
    DialogInspector inspector([&](GtkDialog* dialog) {
      // Just the message dialog is recorded; the progress dialog of the job maps as well and would
      // otherwise overwrite the buttons of the question.
      if (GTK_IS_MESSAGE_DIALOG(dialog)) buttons = kal::test::dialog_buttons(dialog);
    });
    dravik_application_unlink_files(app(), nullptr, files.get());
    ASSERT_TRUE(wait_for_jobs());
    ASSERT_FALSE(answerer.seen().empty());
    EXPECT_EQ(answerer.seen()[0].text, "Are you sure that you want to permanently\ndelete the 3 selected files?");
    EXPECT_EQ(answerer.seen()[0].secondary_text, "If you delete a file, it is permanently lost.");
    // ASSERT rather than EXPECT, because the lines below index the vector and must not run with
    // fewer than two entries.
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].label, GTK_STOCK_CANCEL);
    EXPECT_EQ(buttons[1].label, GTK_STOCK_DELETE);
    EXPECT_TRUE(buttons[1].is_default);
    EXPECT_EQ(exists(home() + "/a.txt"), !c.deleted);
    EXPECT_EQ(exists(home() + "/b.txt"), !c.deleted);
    EXPECT_EQ(exists(trash_dir("files/old.txt")), !c.deleted);
    EXPECT_FALSE(exists(trash_dir("files/a.txt"))) << "nothing went into the trash";
  }
}

TEST_F(Application, DeletingWithoutShiftMovesIntoTheTrash) {
  make_file("a.txt", "keep me");
  kal::FileList files(g_list_append(nullptr, file_for(home() + "/a.txt").release()));
  // Made without answers, as it is there to record: any question asked would appear in its list.
  DialogAnswerer answerer;
  dravik_application_unlink_files(app(), nullptr, files.get());
  ASSERT_TRUE(wait_for_jobs());
  EXPECT_TRUE(texts(answerer).empty()) << "no question for the trash";
  EXPECT_FALSE(exists(home() + "/a.txt"));
  EXPECT_EQ(read_file(trash_dir("files/a.txt")), "keep me");
  // The record has to name the place the file came from, since restoring depends on it.
  EXPECT_NE(read_file(trash_dir("info/a.txt.trashinfo")).find("Path=" + home() + "/a.txt"), std::string::npos);
}

TEST_F(Application, ShiftHeldDeletesPermanentlyAndNamesTheFile) {
  if (!kal::test::have_xtest()) GTEST_SKIP() << "no XTest";
  make_file("<one>&.txt");
  kal::FileList files(g_list_append(nullptr, file_for(home() + "/<one>&.txt").release()));
  // The click's release event is the current event while "clicked" runs.
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* button = gtk_button_new_with_label("Delete");
  gtk_container_add(GTK_CONTAINER(window), button);
  // A signal handler gets a single data pointer, so the application and the files travel together.
  // The struct lives on the stack and has to outlast the click.
  struct Call {
    DravikApplication* app;
    GList* files;
  } call{app(), files.get()};
  g_signal_connect_swapped(button, "clicked", G_CALLBACK(+[](Call* c) {
    dravik_application_unlink_files(c->app, nullptr, c->files);
  }), &call);
  kal::test::show_and_focus(window);
  DialogAnswerer answerer({GTK_RESPONSE_YES});
  // Shift has to be down before the click and up after it, as the state of the modifiers is
  // carried by the button event. Released too early, the file would go into the trash instead.
  kal::test::key_down(GDK_Shift_L);
  kal::test::click(button, 5, 5);
  kal::test::key_up(GDK_Shift_L);
  ASSERT_TRUE(wait_for_jobs());
  gtk_widget_destroy(window);
  // The name holds "<", ">" and "&", which Pango markup would treat specially. The question has to
  // show them as they are.
  EXPECT_EQ(texts(answerer), std::vector<std::string>{"Are you sure that you want to\npermanently delete "
                                                      "\"<one>&.txt\"?"});
  EXPECT_FALSE(exists(home() + "/<one>&.txt"));
  EXPECT_FALSE(exists(trash_dir("files/<one>&.txt")));
}

TEST_F(Application, EmptyingTheTrashAsksFirst) {
  put_in_trash("a.txt", home() + "/a.txt");
  // A folder in the trash has one record, for the folder itself. put_in_trash would write a record
  // for the inner file, so both parts are written by hand.
  write_file("home/.local/share/Trash/files/dir/inner.txt", "x");
  write_file("home/.local/share/Trash/info/dir.trashinfo",
             "[Trash Info]\nPath=" + home() + "/dir\nDeletionDate=2020-01-02T03:04:05\n");
  struct Case {
    const char* name;
    int answer;
    bool emptied;
  } cases[] = {{"cancel", GTK_RESPONSE_CANCEL, false}, {"empty", GTK_RESPONSE_YES, true}};
  // As in the deletion test, the refusal runs first, so the trash is still full when the second
  // row empties it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DialogAnswerer answerer({c.answer});
    std::vector<kal::test::ButtonSeen> buttons;
    DialogInspector inspector([&](GtkDialog* dialog) {
      if (GTK_IS_MESSAGE_DIALOG(dialog)) buttons = kal::test::dialog_buttons(dialog);
    });
    dravik_application_empty_trash(app(), nullptr);
    ASSERT_TRUE(wait_for_jobs());
    ASSERT_FALSE(answerer.seen().empty());
    EXPECT_EQ(answerer.seen()[0].text, "Remove all files and folders from the Trash?");
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[1].label, "_Empty Trash");
    EXPECT_TRUE(buttons[1].is_default);
    // The file, the contents of the trashed folder and a record are checked, since emptying has to
    // remove the "info" side together with the "files" side.
    EXPECT_EQ(exists(trash_dir("files/a.txt")), !c.emptied);
    EXPECT_EQ(exists(trash_dir("files/dir/inner.txt")), !c.emptied);
    EXPECT_EQ(exists(trash_dir("info/a.txt.trashinfo")), !c.emptied);
  }
}

TEST_F(Application, CopyingATrashedFileTakesItsOriginalName) {
  struct Case {
    const char* name;
    std::string original;
    const char* expected;  // name of the copy in dst
  } cases[] = {
      {"original name", home() + "/docs/report.txt", "report.txt"},
      // A record that names no file leaves the trash's own name.
      {"root record", "/", "0-odd"},
  };
  make_dir("dst");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The name in the trash differs from the recorded one, so a copy called "report.txt" can have
    // got its name from the record alone. With "/" as the record there is no base name, and the
    // copy keeps "0-odd" from the URI.
    std::string uri = put_in_trash(c.expected == std::string("0-odd") ? "odd" : "trashed-report", c.original, "data");
    auto sources = paths({uri});
    auto target = path_for(home() + "/dst");
    dravik_application_copy_into(app(), nullptr, sources.get(), target.get(), nullptr);
    ASSERT_TRUE(wait_for_jobs());
    EXPECT_EQ(read_file(home() + "/dst/" + c.expected), "data");
    // Each row starts with an empty dst, so no copy of an earlier row can cause a conflict.
    kal::test::remove_tree(home() + "/dst");
    make_dir("dst");
  }
}

TEST_F(Application, RestoringPutsFilesBackAndRecreatesFolders) {
  struct Case {
    const char* name;
    int answer;  // to "Create the folder", -1: not asked
    bool restored;
  } cases[] = {
      {"folder exists", -1, true},
      {"folder made again", GTK_RESPONSE_YES, true},
      {"folder refused", GTK_RESPONSE_CANCEL, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter goes up within this line, so the first row uses the folder "place0" but the item
    // "item1". That is why the question below is compared with n - 1.
    std::string folder = home() + "/place" + std::to_string(n++);
    // make_dir wants a name relative to the home folder, so the home path and its slash are cut
    // off.
    if (c.answer == -1) make_dir(folder.substr(home().size() + 1));
    std::string uri = put_in_trash("item" + std::to_string(n), folder + "/item.txt", "back");
    kal::FileList files(g_list_append(nullptr, file_for(uri).release()));
    DialogAnswerer answerer(c.answer == -1 ? std::vector<int>{} : std::vector<int>{c.answer});
    dravik_application_restore_files(app(), nullptr, files.get(), nullptr);
    ASSERT_TRUE(wait_for_jobs());
    if (c.answer != -1) {
      ASSERT_FALSE(texts(answerer).empty());
      EXPECT_EQ(texts(answerer)[0], "Create the folder \"place" + std::to_string(n - 1) + "\"?");
    } else {
      EXPECT_TRUE(texts(answerer).empty());
    }
    EXPECT_EQ(exists(folder + "/item.txt"), c.restored);
    // A restored file has left the trash and a refused one is still in it, so the item is never in
    // both places or in neither.
    EXPECT_EQ(exists(trash_dir("files/item" + std::to_string(n))), !c.restored);
  }
}

TEST_F(Application, ARefusedFolderRestoresNoneOfTheFiles) {
  make_dir("here");
  std::string first = put_in_trash("first", home() + "/here/first.txt");
  std::string second = put_in_trash("second", home() + "/gone/second.txt");
  // The file whose folder exists comes first. Restoring one by one would already have put it back
  // when the question about "gone" is refused, so all folders have to be settled before any file
  // moves.
  kal::FileList files(g_list_append(g_list_append(nullptr, file_for(first).release()), file_for(second).release()));
  DialogAnswerer answerer({GTK_RESPONSE_CANCEL});
  dravik_application_restore_files(app(), nullptr, files.get(), nullptr);
  ASSERT_TRUE(wait_for_jobs());
  EXPECT_EQ(texts(answerer), std::vector<std::string>{"Create the folder \"gone\"?"});
  EXPECT_FALSE(exists(home() + "/here/first.txt"));
  EXPECT_TRUE(exists(trash_dir("files/first")));
}

TEST(ApplicationTrashNames, ARestoreNeverLandsOnTheFolderItself) {
  // The trash layer hides records with "." or ".." parts; "/" is left to
  // the application.
  struct Case {
    const char* original;
    const char* target;
  } cases[] = {
      {"/home/u/report.txt", "/home/u/report.txt"},
      {"/home/u/dir/", "/home/u/dir/"},
      {"/", "/0-odd"},
      {"//", "/0-odd"},
      {"/home/u/..", "/home/u/0-odd"},
      {"/home/u/.", "/home/u/0-odd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.original);
    // A usable path comes back unchanged, trailing slash included. When the last part is empty at
    // the root or is "." or "..", the given name takes its place: "/home/u/.." becomes
    // "/home/u/0-odd" and "//" becomes "/0-odd".
    kal::GChars target(_dravik_application_restore_target(c.original, "0-odd"));
    EXPECT_STREQ(target.get(), c.target);
  }
}

TEST_F(Application, ARecordWithoutAPathIsShown) {
  write_file("home/.local/share/Trash/files/lost", "x");
  // The record is well formed but has no Path line, so the item can be listed while there is
  // nowhere to restore it to.
  write_file("home/.local/share/Trash/info/lost.trashinfo", "[Trash Info]\nDeletionDate=2020-01-02T03:04:05\n");
  auto file = file_for("trash:///0-lost");
  kal::FileList files(g_list_append(nullptr, file.release()));
  DialogAnswerer answerer({GTK_RESPONSE_CLOSE});
  dravik_application_restore_files(app(), nullptr, files.get(), nullptr);
  ASSERT_EQ(answerer.seen().size(), 1u);
  // Searching backwards from position 0 can match at the very start and nowhere else, so this is a
  // "begins with" check. The name that follows in the message is left open.
  EXPECT_EQ(answerer.seen()[0].text.rfind("Failed to restore \"", 0), 0u) << answerer.seen()[0].text;
  EXPECT_EQ(answerer.seen()[0].secondary_text.rfind("Failed to determine the original path for \"", 0), 0u)
      << answerer.seen()[0].secondary_text;
  EXPECT_TRUE(exists(trash_dir("files/lost")));
}

TEST_F(Application, TrashAgreesWithTrashCli) {
  KAL_REQUIRE_PROGRAM("trash-put");
  KAL_REQUIRE_PROGRAM("trash-list");
  // Both variables point trash-cli at the trash the application uses in this test, which is what
  // lets the two see each other's entries.
  std::vector<std::string> env = {"HOME=" + home(), "XDG_DATA_HOME=" + home() + "/.local/share"};

  // trash-cli trashes, the application restores.
  std::string put = make_file("docs/from-cli.txt", "cli");
  auto result = kal::test::run_command({"trash-put", put}, env);
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_FALSE(exists(put));
  // trash-put keeps the base name of the file in the trash, so the entry has the URI of that name
  // with "0-" before it.
  auto file = file_for("trash:///0-from-cli.txt");
  kal::FileList files(g_list_append(nullptr, file.release()));
  dravik_application_restore_files(app(), nullptr, files.get(), nullptr);
  ASSERT_TRUE(wait_for_jobs());
  EXPECT_EQ(read_file(put), "cli");
  // An empty listing shows that the restore removed the record as well as the file.
  EXPECT_EQ(kal::test::trash_list_below(root(), env), "");

  // The application trashes, trash-cli sees it where it came from.
  std::string ours = make_file("docs/from-app.txt", "app");
  kal::FileList mine(g_list_append(nullptr, file_for(ours).release()));
  // No trashed file is in the selection and Shift is not held, so this moves the file into the
  // trash without a question.
  dravik_application_unlink_files(app(), nullptr, mine.get());
  ASSERT_TRUE(wait_for_jobs());
  std::string listed = kal::test::trash_list_below(root(), env);
  // The space before and the line end after the path make the match cover the whole path, not a
  // part of a longer one.
  EXPECT_NE(listed.find(" " + ours + "\n"), std::string::npos) << listed;

  // The application empties, trash-cli finds nothing.
  DialogAnswerer answerer({GTK_RESPONSE_YES});
  dravik_application_empty_trash(app(), nullptr);
  ASSERT_TRUE(wait_for_jobs());
  EXPECT_EQ(kal::test::trash_list_below(root(), env), "");
  // Emptying the trash must not bring the file back to where it came from.
  EXPECT_FALSE(exists(ours));
}

}  // namespace
