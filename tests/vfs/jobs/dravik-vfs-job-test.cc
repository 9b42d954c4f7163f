// The job engine: signal transport, merging, questions and remembered
// answers, progress over a list, launching twice.
#include <gtest/gtest.h>

#include <functional>

#include "tests/vfs/jobs/dravik-vfs-job-test-util.h"
#include "vfs/jobs/dravik-vfs-job-private.h"
#include "vfs/jobs/dravik-vfs-job.h"

namespace {

using kal::test::JobRecorder;

// GObject treats a pointer to the instance as a pointer to its parent, so parent must stay the
// first member. Instances are allocated as zeroed memory without running C++ constructors, hence a
// pointer to the function and not the function itself. It is borrowed: the test's std::function
// has to outlive the job's run.
struct TestJob {
  DravikVfsJob parent;
  std::function<void(DravikVfsJob*)>* body;
};
struct TestJobClass {
  DravikVfsJobClass parent;
};

GType test_job_get_type();
// Generates test_job_get_type() and declares test_job_class_init and test_job_init, which is why
// those two may be defined further down under exactly these names.
G_DEFINE_TYPE(TestJob, test_job, DRAVIK_VFS_TYPE_JOB)

void test_job_execute(DravikVfsJob* job) {
  (*reinterpret_cast<TestJob*>(job)->body)(job);
}
void test_job_class_init(TestJobClass* klass) {
  DRAVIK_VFS_JOB_CLASS(klass)->execute = test_job_execute;
}
void test_job_init(TestJob*) {}

// The body is set before the launch because execute may start on another thread at once and
// follows the pointer unchecked. The reference returned is the caller's, to be given to
// JobRecorder::run() or dropped with g_object_unref.
DravikVfsJob* launch(std::function<void(DravikVfsJob*)>* body) {
  auto* job = static_cast<TestJob*>(g_object_new(test_job_get_type(), nullptr));
  job->body = body;
  return dravik_vfs_job_launch(&job->parent);
}

class JobEngine : public kal::test::VfsJobTest {};

// Expected sequence: the first error, "hello", one percent of 0, the second error, a percent of
// 100, and "finished" at the very end.
TEST_F(JobEngine, QueuedProgressMergesAndFinishedComesLast) {
  std::function<void(DravikVfsJob*)> body = [](DravikVfsJob* job) {
    // A blocking emission returns once the main thread has taken it: the
    // queued notifications that follow then come well before its next
    // poll, so they queue between two dispatches.
    GError* first = g_error_new_literal(G_FILE_ERROR, G_FILE_ERROR_IO, "first");
    _dravik_vfs_job_error(job, first);
    g_error_free(first);
    // This call makes the percent record; 20 and -5 only update it. It is therefore older than the
    // "hello" record and is delivered after it, with the last value, -5, raised to 0.
    _dravik_vfs_job_percent(job, 10);
    _dravik_vfs_job_percent(job, 20);
    _dravik_vfs_job_info_message(job, "hello");
    _dravik_vfs_job_percent(job, -5);
    // A blocking emission flushes the queue first.
    GError* error = g_error_new_literal(G_FILE_ERROR, G_FILE_ERROR_IO, "boom");
    _dravik_vfs_job_error(job, error);
    g_error_free(error);
    _dravik_vfs_job_percent(job, 250);
    g_usleep(450000);
  };
  JobRecorder recorder;
  recorder.run(launch(&body));
  // Fatal, because the checks below index the events directly.
  ASSERT_GE(recorder.events().size(), 5u) << recorder.dump();
  // After the first error: one merged "percent" (the newest value,
  // clamped) and the message, the record made first delivered last, then
  // the error.
  EXPECT_EQ(recorder.events()[0].signal, "error") << recorder.dump();
  EXPECT_EQ(recorder.events()[1].signal, "info-message") << recorder.dump();
  EXPECT_EQ(recorder.events()[2].signal, "percent");
  EXPECT_EQ(recorder.events()[2].text, std::to_string(0.0));
  EXPECT_EQ(recorder.events()[3].signal, "error");
  // The 250 sent after the second error, cut down to the upper limit.
  EXPECT_EQ(recorder.percents.back(), 100.0);
  EXPECT_EQ(recorder.events().back().signal, "finished");
  EXPECT_EQ(recorder.count("finished"), 1);
}

TEST_F(JobEngine, LaunchingARunningJobIsRefused) {
  GMutex lock;
  g_mutex_init(&lock);
  // Held until the second launch has been tried: the body blocks on it, so the job cannot have
  // finished by then and the refusal does not depend on timing.
  g_mutex_lock(&lock);
  std::function<void(DravikVfsJob*)> body = [&](DravikVfsJob*) {
    g_mutex_lock(&lock);
    g_mutex_unlock(&lock);
  };
  DravikVfsJob* job = launch(&body);
  {
    kal::test::LogCapture log;
    // The refused launch returns null but takes no reference away; the one from the first launch
    // is still good for run() below.
    EXPECT_EQ(dravik_vfs_job_launch(job), nullptr);
    EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "dravik_vfs_job_launch: assertion '!job->priv->running' failed"))
        << log.dump();
  }
  // Must come before run(), which would otherwise wait for a body that can never get the lock.
  g_mutex_unlock(&lock);
  JobRecorder recorder;
  recorder.run(job);
  EXPECT_EQ(recorder.count("finished"), 1);
  // Clearing a locked mutex is undefined; by now "finished" has come, so the body has let go of
  // it.
  g_mutex_clear(&lock);
}

// Seven calls use up four answers. YES_ALL comes back as plain YES and is remembered for its own
// kind of question only: the one given for overwriting does not spare the first skip question.
// RETRY and NO are not remembered, so the next call asks again.
TEST_F(JobEngine, QuestionsAndRememberedAnswers) {
  std::vector<DravikVfsJobResponse> got;
  std::function<void(DravikVfsJob*)> body = [&](DravikVfsJob* job) {
    got.push_back(_dravik_vfs_job_ask_overwrite(job, "The file \"%s\" already exists", "a"));  // YES_ALL
    got.push_back(_dravik_vfs_job_ask_overwrite(job, "x"));                                    // no signal
    got.push_back(_dravik_vfs_job_ask_skip(job, "%s", "Failed"));                              // RETRY
    got.push_back(_dravik_vfs_job_ask_skip(job, "%s", "Failed"));                              // NO -> 0
    got.push_back(_dravik_vfs_job_ask_skip(job, "%s", "Failed"));                              // YES_ALL
    got.push_back(_dravik_vfs_job_ask_skip(job, "%s", "Failed"));                              // no signal
    got.push_back(_dravik_vfs_job_ask_skip(job, "%s", "Failed"));                              // still none
  };
  JobRecorder recorder({DRAVIK_VFS_JOB_RESPONSE_YES_ALL, DRAVIK_VFS_JOB_RESPONSE_RETRY, DRAVIK_VFS_JOB_RESPONSE_NO,
                        DRAVIK_VFS_JOB_RESPONSE_YES_ALL});
  recorder.run(launch(&body));
  std::vector<DravikVfsJobResponse> want = {
      DRAVIK_VFS_JOB_RESPONSE_YES,   DRAVIK_VFS_JOB_RESPONSE_YES, DRAVIK_VFS_JOB_RESPONSE_RETRY,
      static_cast<DravikVfsJobResponse>(0), DRAVIK_VFS_JOB_RESPONSE_YES, DRAVIK_VFS_JOB_RESPONSE_YES,
      DRAVIK_VFS_JOB_RESPONSE_YES};
  EXPECT_EQ(got, want);
  auto asks = recorder.texts("ask");
  ASSERT_EQ(asks.size(), 4u) << recorder.dump();
  // The engine completes the caller's text with a full stop, a blank line and the question itself.
  EXPECT_EQ(asks[0], "The file \"a\" already exists.\n\nDo you want to overwrite it?");
  EXPECT_EQ(recorder.first("ask")->choices, 31u);
  EXPECT_EQ(asks[1], "Failed.\n\nDo you want to skip it?");
  // Index 1 is the second question, the first about skipping, since nothing but "ask" has been
  // emitted up to there.
  EXPECT_EQ(recorder.events()[1].choices, 43u);
}

// No recorder here, as it would answer. The first question finds no handler and cancels the job;
// the second then returns CANCEL because the job is already cancelled.
TEST_F(JobEngine, NoAskHandlerCancelsAndCancelledJobsAskNothing) {
  std::vector<DravikVfsJobResponse> got;
  std::function<void(DravikVfsJob*)> body = [&](DravikVfsJob* job) {
    got.push_back(_dravik_vfs_job_ask_skip(job, "%s", "a"));
    got.push_back(_dravik_vfs_job_ask_overwrite(job, "%s", "b"));
  };
  DravikVfsJob* job = launch(&body);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // Connecting after the launch is still in time: signals are delivered by the main loop, which
  // does not turn before g_main_loop_run.
  g_signal_connect_swapped(job, "finished", G_CALLBACK(g_main_loop_quit), loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  EXPECT_TRUE(dravik_vfs_job_cancelled(job));
  g_object_unref(job);
  // The parentheses around the vector keep the preprocessor from splitting the macro's arguments
  // at the comma inside the braces.
  EXPECT_EQ(got, (std::vector<DravikVfsJobResponse>{DRAVIK_VFS_JOB_RESPONSE_CANCEL, DRAVIK_VFS_JOB_RESPONSE_CANCEL}));
}

TEST_F(JobEngine, ReplaceQuestionFallsBackToAskAndReadsBothFiles) {
  kal::test::put(w("src"), "s");
  kal::test::put(w("dst"), "d");
  std::vector<DravikVfsJobResponse> got;
  // "gone" is never created; it stands in turn for a source and a target that cannot be read.
  std::string src = w("src"), dst = w("dst"), gone = w("gone");
  std::function<void(DravikVfsJob*)> body = [&](DravikVfsJob* job) {
    kal::Ref<DravikVfsPath> s = kal::adopt(kal::test::vpath(src));
    kal::Ref<DravikVfsPath> d = kal::adopt(kal::test::vpath(dst));
    kal::Ref<DravikVfsPath> g = kal::adopt(kal::test::vpath(gone));
    got.push_back(_dravik_vfs_job_ask_replace(job, g.get(), d.get()));  // source unreadable: NO
    got.push_back(_dravik_vfs_job_ask_replace(job, s.get(), g.get()));  // target unreadable: RETRY
    got.push_back(_dravik_vfs_job_ask_replace(job, s.get(), d.get()));  // asked: NO_ALL
    got.push_back(_dravik_vfs_job_ask_replace(job, s.get(), d.get()));  // remembered: NO
    got.push_back(_dravik_vfs_job_ask_overwrite(job, "%s", "x"));       // also NO
  };
  // One answer is enough for five calls: the first two return without asking, the third takes
  // NO_ALL, and the last two are served from memory. Replace and overwrite questions share that
  // memory, as the final NO shows.
  JobRecorder recorder({DRAVIK_VFS_JOB_RESPONSE_NO_ALL});
  recorder.set_replace_handler(false);
  recorder.run(launch(&body));
  EXPECT_EQ(got, (std::vector<DravikVfsJobResponse>{DRAVIK_VFS_JOB_RESPONSE_NO, DRAVIK_VFS_JOB_RESPONSE_RETRY,
                                                     DRAVIK_VFS_JOB_RESPONSE_NO, DRAVIK_VFS_JOB_RESPONSE_NO,
                                                     DRAVIK_VFS_JOB_RESPONSE_NO}));
  ASSERT_EQ(recorder.count("ask"), 1) << recorder.dump();
  EXPECT_EQ(recorder.first("ask")->text,
            "The file \"" + dst +
                "\" already exists. Would you like to replace it?\n\nIf you replace an existing file, its contents "
                "will be overwritten.");
  EXPECT_EQ(recorder.first("ask")->choices, 31u);
}

// With 20 paths, items 0, 8 and 16 report 0/20, 8/20 and 16/20, that is 0, 40 and 80 percent. Item
// 19 is no multiple of eight, so 100 is never sent. The info message, by contrast, comes for each
// item.
TEST_F(JobEngine, ProgressOverAListReportsEveryEighthItem) {
  std::function<void(DravikVfsJob*)> body = [&](DravikVfsJob* job) {
    GList* paths = nullptr;
    for (int i = 0; i < 20; ++i) paths = g_list_append(paths, kal::test::vpath(w("f" + std::to_string(i))));
    _dravik_vfs_job_set_total_paths(job, paths);
    for (GList* lp = paths; lp; lp = lp->next) {
      _dravik_vfs_job_process_path(job, lp);
      // Give every notification a dispatch of its own.
      GError* error = g_error_new_literal(G_FILE_ERROR, G_FILE_ERROR_IO, "sync");
      // Blocks until delivered and flushes the queue, so a later percent or message cannot merge
      // with this item's and spoil the counts.
      _dravik_vfs_job_error(job, error);
      g_error_free(error);
    }
    // Takes the list away from the job before it is freed on the next line.
    _dravik_vfs_job_set_total_paths(job, nullptr);
    dravik_vfs_path_list_free(paths);
    _dravik_vfs_job_new_files(job, nullptr);  // nothing for an empty list
  };
  JobRecorder recorder;
  recorder.run(launch(&body));
  EXPECT_EQ(recorder.percents, (std::vector<double>{0, 40, 80}));
  EXPECT_EQ(recorder.count("info-message"), 20);
  // The message shows the bare file name, not the full path.
  EXPECT_EQ(recorder.texts("info-message")[9], "f9");
  EXPECT_EQ(recorder.count("new-files"), 0);
}

// The test never turns the main loop itself, so both the end of the body and the delivery of
// "finished" have to happen inside dravik_vfs_shutdown().
TEST_F(JobEngine, ShutdownWaitsForRunningJobs) {
  bool done = false;
  std::function<void(DravikVfsJob*)> body = [&](DravikVfsJob*) {
    g_usleep(300000);
    done = true;
  };
  bool finished = false;
  DravikVfsJob* job = launch(&body);
  // The plus sign turns the lambda into a plain function pointer, which G_CALLBACK can cast; the
  // swapped connection passes &finished as its first argument.
  g_signal_connect_swapped(job, "finished", G_CALLBACK(+[](bool* f) { *f = true; }), &finished);
  // Gives up the test's only reference while the job may still be running; from here on the
  // pointer must not be used.
  g_object_unref(job);
  dravik_vfs_shutdown();
  EXPECT_TRUE(done);
  EXPECT_TRUE(finished);
  // Brings the layer up again, as the fixture had it before this test shut it down.
  dravik_vfs_init();
}

// A null job is refused with a critical message and a neutral result, null or FALSE. Cancelling
// returns nothing, so there the message is the only evidence.
TEST_F(JobEngine, ArgumentChecks) {
  kal::test::LogCapture log;
  EXPECT_EQ(dravik_vfs_job_launch(nullptr), nullptr);
  EXPECT_FALSE(dravik_vfs_job_cancelled(nullptr));
  dravik_vfs_job_cancel(nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "dravik_vfs_job_launch: assertion"));
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "dravik_vfs_job_cancelled: assertion"));
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "dravik_vfs_job_cancel: assertion"));
}

}  // namespace
