// The progress dialog of a file job: progress and the time left, the job's
// messages, its questions and errors, its end, and cancelling it.
#include "app/core/dravik-progress-dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "app/core/dravik-stock.h"
#include "config/kal-holders.h"
#include "tests/app/app-gui-util.h"
#include "tests/support/kal-gui.h"
#include "tests/vfs/jobs/dravik-vfs-job-test-util.h"
#include "vfs/jobs/dravik-vfs-job-private.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"
#include "widgets/ruk-utils.h"

// A job whose body the test gives; it runs on the job engine's threads
// like any other.
struct TestJob {
  DravikVfsJob parent;
  void (*body)(DravikVfsJob* job, gpointer data);
  gpointer data;
};
struct TestJobClass {
  DravikVfsJobClass parent_class;
};
G_DEFINE_TYPE(TestJob, test_job, DRAVIK_VFS_TYPE_JOB)
static void test_job_execute(DravikVfsJob* job) {
  TestJob* self = reinterpret_cast<TestJob*>(job);
  if (self->body != nullptr) self->body(job, self->data);
}
static void test_job_class_init(TestJobClass* klass) {
  reinterpret_cast<DravikVfsJobClass*>(klass)->execute = test_job_execute;
}
static void test_job_init(TestJob*) {}

// The bar's text while a short job runs: a blank, or "(N seconds remaining)"
// with one or two digits ("1 second" in the singular).
static bool is_short_estimate(const std::string& text) {
  if (text == " ") return true;
  size_t digits = 0;
  while (1 + digits < text.size() && g_ascii_isdigit(text[1 + digits])) digits++;
  if (text.empty() || text[0] != '(' || digits < 1 || digits > 2) return false;
  const std::string rest = text.substr(1 + digits);
  return rest == " second remaining)" || rest == " seconds remaining)";
}

namespace {

using kal::test::find_widgets;

kal::Ref<DravikVfsJob> new_test_job(void (*body)(DravikVfsJob*, gpointer) = nullptr, gpointer data = nullptr) {
  auto job = kal::adopt(static_cast<DravikVfsJob*>(g_object_new(test_job_get_type(), nullptr)));
  reinterpret_cast<TestJob*>(job.get())->body = body;
  reinterpret_cast<TestJob*>(job.get())->data = data;
  return job;
}

gint64 fake_now = 0;
gint64 fake_clock() { return fake_now; }
constexpr gint64 kSecond = G_USEC_PER_SEC;

std::string progress_label(GtkWidget* dialog, bool message) {
  auto tables = find_widgets(dialog, GTK_TYPE_TABLE);
  if (tables.size() != 1) return "(no table)";
  for (GtkWidget* label : find_widgets(tables[0], GTK_TYPE_LABEL))
    if ((gtk_label_get_ellipsize(GTK_LABEL(label)) == PANGO_ELLIPSIZE_START) == message)
      return gtk_label_get_text(GTK_LABEL(label));
  return "(none)";
}

// The dialog as the application makes it, destroyed on any response; the
// responses are recorded.
struct Shown {
  GtkWidget* dialog = nullptr;
  std::vector<int> responses;

  explicit Shown(DravikVfsJob* job, const char* title = "Copying files...") {
    dialog = GTK_WIDGET(g_object_new(DRAVIK_TYPE_PROGRESS_DIALOG, "icon-name", "stock_folder-copy", "title", title,
                                     "job", job, "screen", gdk_screen_get_default(), nullptr));
    g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&dialog));
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkWidget* d, gint response, Shown* self) {
                       self->responses.push_back(response);
                       gtk_widget_destroy(d);
                     }),
                     this);
  }
  ~Shown() {
    if (dialog != nullptr) {
      g_object_remove_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&dialog));
      gtk_widget_destroy(dialog);
    }
  }
  Shown(const Shown&) = delete;
  Shown& operator=(const Shown&) = delete;

  GtkProgressBar* bar() const { return GTK_PROGRESS_BAR(find_widgets(dialog, GTK_TYPE_PROGRESS_BAR).at(0)); }
  std::string bar_text() const { return gtk_progress_bar_get_text(bar()); }
  // The two labels above the bar: the message is the one that drops the
  // start of a text too long for it.
  std::string label(bool message) const { return progress_label(dialog, message); }
  std::string title() const { return label(false); }
  std::string message() const { return label(true); }
};

class ProgressDialogTest : public kal::test::VfsJobTest {
 protected:
  void SetUp() override {
    VfsJobTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  }
  void TearDown() override {
    _dravik_progress_dialog_set_clock(nullptr);
    kal::test::run_until_idle();
    VfsJobTest::TearDown();
  }

  static void use_fake_clock(gint64 now) {
    fake_now = now;
    _dravik_progress_dialog_set_clock(fake_clock);
  }

  static void emit_percent(DravikVfsJob* job, gdouble percent) { g_signal_emit_by_name(job, "percent", percent); }
};

TEST(ProgressDialogRemainingTime, Texts) {
  struct Case {
    gint64 elapsed_ms;
    gdouble percent;
    const char* text;
  } cases[] = {
      {5000, 25, "(15 seconds remaining)"},
      {600000, 10, "(1 hour remaining)"},  // an hour and a half
      {1000, 50, "(1 second remaining)"},
      {60000, 50, "(60 seconds remaining)"},
      {61000, 50, "(1 minute remaining)"},
      {130000, 50, "(2 minutes remaining)"},
      {3601000, 50, "(1 hour remaining)"},
      {7300000, 50, "(2 hours remaining)"},
      {1000, 100, " "},  // done: nothing left
      {0, 50, " "},      // the first second
      {1000, 90, " "},   // a fraction of a second left
      // No estimate from shares outside (0, 100] or a clock gone back.
      {5000, 0, " "},
      {5000, -10, " "},
      {5000, 150, " "},
      {5000, NAN, " "},
      {5000, INFINITY, " "},
      {-5000, 25, " "},
      {5000, 1e-300, " "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.elapsed_ms) + " ms at " + std::to_string(c.percent) + " %");
    kal::GChars text(_dravik_progress_dialog_remaining_text(c.elapsed_ms, c.percent));
    EXPECT_STREQ(text.get(), c.text);
  }
}

// The bar follows every "percent"; the time left changes at most once a
// clock second, counted in whole seconds from when the dialog was made.
TEST_F(ProgressDialogTest, FollowsPercentAndMessages) {
  use_fake_clock(1000 * kSecond + 300000);
  auto job = new_test_job();
  Shown shown(job.get());
  EXPECT_EQ(dravik_progress_dialog_get_job(DRAVIK_PROGRESS_DIALOG(shown.dialog)), job.get());
  EXPECT_EQ(shown.title(), "Copying files...");
  EXPECT_EQ(shown.bar_text(), " ");

  struct Step {
    gint64 now;  // microseconds
    gdouble percent;
    double fraction;
    const char* text;
  } steps[] = {
      {1000 * kSecond + 800000, 2, 0.02, " "},                     // still the first second
      {1005 * kSecond + 100000, 25, 0.25, "(15 seconds remaining)"},
      {1005 * kSecond + 900000, 30, 0.30, "(15 seconds remaining)"},  // same second: the bar only
      {1600 * kSecond, 10, 0.10, "(1 hour remaining)"},
      {1601 * kSecond, 0, 0.0, " "},
      {1602 * kSecond, 250, 1.0, " "},
      {1603 * kSecond, NAN, 0.0, " "},
      {1604 * kSecond, 99.5, 0.995, "(3 seconds remaining)"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.now);
    fake_now = step.now;
    emit_percent(job.get(), step.percent);
    EXPECT_NEAR(gtk_progress_bar_get_fraction(shown.bar()), step.fraction, 1e-9);
    EXPECT_EQ(shown.bar_text(), step.text);
  }

  // Messages name files: shown as they are, never as markup.
  g_signal_emit_by_name(job.get(), "info-message", "<b>bold</b> & \"quoted\".txt");
  EXPECT_EQ(shown.message(), "<b>bold</b> & \"quoted\".txt");
  g_object_set(shown.dialog, "title", "Moving <i>files</i>...", nullptr);
  EXPECT_EQ(shown.title(), "Moving <i>files</i>...");
  EXPECT_TRUE(shown.responses.empty());
}

// Cancel, closing and the other answers that dismiss the dialog cancel the
// job; accept (the job's own end), OK and yes do not.
TEST_F(ProgressDialogTest, ResponsesThatCancel) {
  struct Case {
    int response;
    bool cancels;
  } cases[] = {
      {GTK_RESPONSE_NO, true},     {GTK_RESPONSE_CLOSE, true},  {GTK_RESPONSE_CANCEL, true},
      {GTK_RESPONSE_DELETE_EVENT, true}, {GTK_RESPONSE_REJECT, true}, {GTK_RESPONSE_NONE, true},
      {GTK_RESPONSE_ACCEPT, false}, {GTK_RESPONSE_OK, false},    {GTK_RESPONSE_YES, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.response);
    auto job = new_test_job();
    Shown shown(job.get());
    gtk_dialog_response(GTK_DIALOG(shown.dialog), c.response);
    EXPECT_EQ(dravik_vfs_job_cancelled(job.get()), c.cancels);
    EXPECT_EQ(shown.responses, std::vector<int>{c.response});
    EXPECT_EQ(shown.dialog, nullptr);
  }
  // Without a job there is nothing to cancel.
  GtkWidget* dialog = dravik_progress_dialog_new();
  kal::test::LogCapture log;
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  EXPECT_EQ(log.messages().size(), 0u) << log.dump();
  gtk_widget_destroy(dialog);
}

// A dialog follows one job at a time: the one it left reaches it no more.
TEST_F(ProgressDialogTest, ChangingTheJob) {
  auto first = new_test_job();
  auto second = new_test_job();
  GtkWidget* dialog = dravik_progress_dialog_new_with_job(first.get());
  int notified = 0;
  g_signal_connect_swapped(dialog, "notify::job", G_CALLBACK(+[](int* n) { ++*n; }), &notified);

  g_object_set(dialog, "job", first.get(), nullptr);  // the same: nothing happens
  EXPECT_EQ(notified, 0);
  dravik_progress_dialog_set_job(DRAVIK_PROGRESS_DIALOG(dialog), second.get());
  EXPECT_EQ(notified, 1);
  DravikVfsJob* got = nullptr;
  g_object_get(dialog, "job", &got, nullptr);
  EXPECT_EQ(got, second.get());
  g_object_unref(got);
  EXPECT_EQ(G_OBJECT(first.get())->ref_count, 1u);
  EXPECT_EQ(G_OBJECT(second.get())->ref_count, 2u);

  auto message = [&] { return progress_label(dialog, true); };
  g_signal_emit_by_name(first.get(), "info-message", "from the first");
  g_signal_emit_by_name(first.get(), "finished");
  EXPECT_EQ(message(), "");
  g_signal_emit_by_name(second.get(), "info-message", "from the second");
  EXPECT_EQ(message(), "from the second");

  // Going, the dialog lets go of its job and its handlers.
  gtk_widget_destroy(dialog);
  EXPECT_EQ(G_OBJECT(second.get())->ref_count, 1u);
  g_signal_emit_by_name(second.get(), "info-message", "nobody listens");
  EXPECT_EQ(g_signal_handler_find(second.get(), G_SIGNAL_MATCH_ID, g_signal_lookup("percent", DRAVIK_VFS_TYPE_JOB),
                                  0, nullptr, nullptr, nullptr),
            0u);
}

struct LoopingJob {
  std::atomic<int> steps{0};
  std::atomic<bool> saw_cancel{false};
};

// Runs until cancelled (at most 20 s), reporting progress every 10 ms.
void looping_body(DravikVfsJob* job, gpointer data) {
  auto* state = static_cast<LoopingJob*>(data);
  for (int n = 0; n < 2000; ++n) {
    if (dravik_vfs_job_cancelled(job)) {
      state->saw_cancel = true;
      return;
    }
    _dravik_vfs_job_info_message(job, "step.txt");
    _dravik_vfs_job_percent(job, n / 20.0);
    ++state->steps;
    g_usleep(10000);
  }
}

void short_body(DravikVfsJob* job, gpointer) {
  _dravik_vfs_job_info_message(job, "only.txt");
  _dravik_vfs_job_percent(job, 100.0);
}

// Closing the window of a running job cancels it; the job then ends and
// its end finds the dialog gone.
TEST_F(ProgressDialogTest, ClosingTheWindowCancelsTheJob) {
  LoopingJob state;
  auto job = new_test_job(looping_body, &state);
  bool finished = false;
  g_signal_connect_swapped(job.get(), "finished", G_CALLBACK(+[](bool* f) { *f = true; }), &finished);
  Shown shown(job.get());
  dravik_vfs_job_launch(job.get());
  kal::test::show_and_focus(shown.dialog);
  ASSERT_TRUE(kal::test::wait_until([&] { return gtk_progress_bar_get_fraction(shown.bar()) > 0.0; }));
  EXPECT_EQ(shown.message(), "step.txt");

  kal::test::send_delete_event(shown.dialog);
  EXPECT_EQ(shown.responses, std::vector<int>{GTK_RESPONSE_DELETE_EVENT});
  EXPECT_EQ(shown.dialog, nullptr);
  EXPECT_TRUE(dravik_vfs_job_cancelled(job.get()));
  ASSERT_TRUE(kal::test::wait_until([&] { return finished; }));
  EXPECT_TRUE(state.saw_cancel);
  EXPECT_LT(state.steps, 2000);
}

// The job's end answers "accept", which cancels nothing; a job that ends
// before the dialog was ever shown leaves it unshown.
TEST_F(ProgressDialogTest, TheEndOfTheJobClosesTheDialog) {
  auto job = new_test_job(short_body);
  Shown shown(job.get());
  GtkWidget* dialog = shown.dialog;
  bool mapped = false;
  g_signal_connect_swapped(dialog, "map", G_CALLBACK(+[](bool* m) { *m = true; }), &mapped);
  dravik_vfs_job_launch(job.get());
  ASSERT_TRUE(kal::test::wait_until([&] { return !shown.responses.empty(); }));
  EXPECT_EQ(shown.responses, std::vector<int>{GTK_RESPONSE_ACCEPT});
  EXPECT_EQ(shown.dialog, nullptr);
  EXPECT_FALSE(dravik_vfs_job_cancelled(job.get()));
  EXPECT_FALSE(mapped);
}

// Questions and errors of a job come on top of its dialog, which shows at
// once for them (the application would show it only after 750 ms), and
// the answer goes back to the job.
struct AskingJob {
  std::atomic<int> answer{-1};
  std::string name;
};

void asking_body(DravikVfsJob* job, gpointer data) {
  auto* state = static_cast<AskingJob*>(data);
  state->answer = _dravik_vfs_job_ask_overwrite(job, "The file \"%s\" already exists", state->name.c_str());
}

void failing_body(DravikVfsJob* job, gpointer data) {
  auto* state = static_cast<AskingJob*>(data);
  GError* error = g_error_new(G_FILE_ERROR, G_FILE_ERROR_ACCES, "Failed to open \"%s\": Permission denied",
                              state->name.c_str());
  _dravik_vfs_job_error(job, error);
  g_error_free(error);
}

TEST_F(ProgressDialogTest, QuestionsAndErrorsShowTheDialogAtOnce) {
  struct Case {
    const char* name;
    void (*body)(DravikVfsJob*, gpointer);
    int answer;
    int expected_answer;  // what the job got, -1 for an error
  } cases[] = {
      {"question, yes", asking_body, DRAVIK_VFS_JOB_RESPONSE_YES, DRAVIK_VFS_JOB_RESPONSE_YES},
      // The job keeps "to all" for later questions and answers this one.
      {"question, no to all", asking_body, DRAVIK_VFS_JOB_RESPONSE_NO_ALL, DRAVIK_VFS_JOB_RESPONSE_NO},
      {"question, closed", asking_body, GTK_RESPONSE_DELETE_EVENT, DRAVIK_VFS_JOB_RESPONSE_CANCEL},
      {"error", failing_body, GTK_RESPONSE_CANCEL, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AskingJob state;
    state.name = "<b>report</b> & co.txt";
    auto job = new_test_job(c.body, &state);
    Shown shown(job.get());
    kal::test::DialogAnswerer answerer;
    // The progress dialog maps first and takes no answer; the question
    // that follows it takes this one.
    struct Hook {
      kal::test::DialogAnswerer* answerer;
      int answer;
      GtkWidget* progress;
      bool progress_mapped_first = false;
      GtkWindow* question_parent = nullptr;
    } hook{&answerer, c.answer, shown.dialog};
    g_signal_connect_swapped(shown.dialog, "map", G_CALLBACK(+[](Hook* h) { h->answerer->push(h->answer); }), &hook);
    gulong id = g_signal_add_emission_hook(
        g_signal_lookup("map", GTK_TYPE_WIDGET), 0,
        [](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
          auto* h = static_cast<Hook*>(data);
          GObject* object = static_cast<GObject*>(g_value_get_object(&values[0]));
          if (GTK_IS_MESSAGE_DIALOG(object)) {
            h->progress_mapped_first = gtk_widget_get_mapped(h->progress);
            h->question_parent = gtk_window_get_transient_for(GTK_WINDOW(object));
          }
          return TRUE;
        },
        &hook, nullptr);
    dravik_vfs_job_launch(job.get());
    ASSERT_TRUE(kal::test::wait_until([&] { return !shown.responses.empty(); }));
    g_signal_remove_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), id);

    ASSERT_EQ(answerer.seen().size(), 2u);
    EXPECT_TRUE(hook.progress_mapped_first);
    EXPECT_EQ(static_cast<void*>(hook.question_parent), static_cast<void*>(hook.progress));
    // The file's name reaches the question as it is.
    const auto& question = answerer.seen()[1];
    EXPECT_NE((question.text + question.secondary_text).find(state.name), std::string::npos)
        << question.text << " / " << question.secondary_text;
    EXPECT_EQ(state.answer, c.expected_answer);
    EXPECT_EQ(shown.responses, std::vector<int>{GTK_RESPONSE_ACCEPT});
  }
}

// A real copy of a tree into a folder that already holds one of the files:
// the replace question comes on top of the dialog, which shows the copy so
// far; then the copy goes on to its end, or stops when the dialog is
// closed.
TEST_F(ProgressDialogTest, CopyOfATree) {
  struct Case {
    const char* name;
    bool close_after_question;
  } cases[] = {{"to the end", false}, {"closed", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string src = w(std::string("src-") + (c.close_after_question ? "b" : "a"));
    std::string dst = w(std::string("dst-") + (c.close_after_question ? "b" : "a"));
    for (int d = 0; d < 8; ++d)
      for (int f = 0; f < 12; ++f)
        kal::test::put(src + "/tree/dir" + std::to_string(d) + "/file" + std::to_string(f), std::string(32768, 'x'));
    const std::string conflict = "notes <b> & \"co\".txt";
    kal::test::put(src + "/" + conflict, "new notes");
    kal::test::put(dst + "/" + conflict, "old notes");

    GList* sources = kal::test::vlist({src + "/tree", src + "/" + conflict});
    GList* targets = kal::test::vlist({dst + "/tree", dst + "/" + conflict});
    kal::Error error;
    auto job = kal::adopt(dravik_vfs_copy_files(sources, targets, error.out()));
    dravik_vfs_path_list_free(sources);
    dravik_vfs_path_list_free(targets);
    ASSERT_TRUE(job) << error.message();
    bool finished = false;
    g_signal_connect_swapped(job.get(), "finished", G_CALLBACK(+[](bool* f) { *f = true; }), &finished);
    Shown shown(job.get());

    struct AtQuestion {
      Shown* shown = nullptr;
      bool close = false;
      bool progress_mapped = false;
      std::string message, bar_text;
      double fraction = -1;
    } at;
    at.shown = &shown;
    at.close = c.close_after_question;
    kal::test::DialogAnswerer answerer;
    g_signal_connect_swapped(shown.dialog, "map", G_CALLBACK(+[](kal::test::DialogAnswerer* a) {
                               a->push(DRAVIK_VFS_JOB_RESPONSE_YES_ALL);
                             }),
                             &answerer);
    gulong id = g_signal_add_emission_hook(
        g_signal_lookup("map", GTK_TYPE_WIDGET), 0,
        [](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
          auto* at = static_cast<AtQuestion*>(data);
          GtkWidget* widget = GTK_WIDGET(g_value_get_object(&values[0]));
          if (!GTK_IS_DIALOG(widget) || widget == at->shown->dialog || at->shown->dialog == nullptr) return TRUE;
          at->progress_mapped = gtk_widget_get_mapped(at->shown->dialog);
          at->message = at->shown->message();
          at->bar_text = at->shown->bar_text();
          at->fraction = gtk_progress_bar_get_fraction(at->shown->bar());
          if (at->close) {
            // Once the question is answered and gone, the user closes the
            // progress window.
            g_signal_connect_swapped(widget, "unmap", G_CALLBACK(+[](AtQuestion* a) {
                                       g_idle_add_full(G_PRIORITY_HIGH,
                                                       [](gpointer p) -> gboolean {
                                                         auto* a = static_cast<AtQuestion*>(p);
                                                         if (a->shown->dialog != nullptr)
                                                           kal::test::send_delete_event(a->shown->dialog);
                                                         return FALSE;
                                                       },
                                                       a, nullptr);
                                     }),
                                     at);
          }
          return TRUE;
        },
        &at, nullptr);
    ASSERT_TRUE(kal::test::wait_until([&] { return finished; }));
    g_signal_remove_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), id);

    ASSERT_EQ(answerer.seen().size(), 2u);
    EXPECT_EQ(answerer.seen()[1].title, "Confirm to replace files");
    EXPECT_TRUE(at.progress_mapped);
    EXPECT_EQ(at.message, conflict);
    EXPECT_GT(at.fraction, 0.5);
    EXPECT_TRUE(is_short_estimate(at.bar_text)) << at.bar_text;
    if (c.close_after_question) {
      EXPECT_EQ(shown.responses, std::vector<int>{GTK_RESPONSE_DELETE_EVENT});
      EXPECT_TRUE(dravik_vfs_job_cancelled(job.get()));
      // Cancelled after "replace all": the old file or the new one, never none.
      const std::string notes = kal::test::slurp(dst + "/" + conflict);
      EXPECT_TRUE(notes == "old notes" || notes == "new notes") << "\"" << notes << "\"";
    } else {
      EXPECT_EQ(shown.responses, std::vector<int>{GTK_RESPONSE_ACCEPT});
      EXPECT_FALSE(dravik_vfs_job_cancelled(job.get()));
      EXPECT_EQ(kal::test::slurp(dst + "/" + conflict), "new notes");
      EXPECT_EQ(kal::test::slurp(dst + "/tree/dir7/file11"), std::string(32768, 'x'));
    }
    EXPECT_EQ(shown.dialog, nullptr);
  }
}

// For a look by eye: a job under way, a quarter done after 5 seconds.
TEST_F(ProgressDialogTest, Screenshot) {
  // The copy icon is one of those the program ships.
  static const std::string data = std::string(KAL_SOURCE_DIR) + "/data";
  ruk_set_data_dir(data.c_str());
  dravik_stock_init();
  use_fake_clock(2000 * kSecond);
  auto job = new_test_job();
  Shown shown(job.get());
  gtk_window_set_transient_for(GTK_WINDOW(shown.dialog), nullptr);
  kal::test::show_and_focus(shown.dialog);
  g_signal_emit_by_name(job.get(), "info-message", "Holiday photos/2023/IMG_0042 <copy> & more.jpg");
  fake_now = 2005 * kSecond;
  emit_percent(job.get(), 25.0);
  EXPECT_EQ(shown.bar_text(), "(15 seconds remaining)");
  kal::test::screenshot_if_asked(shown.dialog, "progress-dialog");
}

}  // namespace
