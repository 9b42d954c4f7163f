// The send-to-mail tool under the test X server, with a recording mail
// program as the preferred mail reader.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "commands/dravik-internal-commands.h"

namespace {

using kal::test::CommandResult;
using kal::test::run_command;

class SendtoEmailTest : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    g_mkdir_with_parents(path("tmp").c_str(), 0700);
    g_setenv("TMPDIR", path("tmp").c_str(), TRUE);
    log_ = path("mail.log");
    std::string recorder = write_file("bin/kal-mail-recorder",
                                      "#!/bin/sh\nfor a; do echo \"$a\"; done > '" + log_ + ".tmp'\n"
                                      "/bin/mv '" + log_ + ".tmp' '" + log_ + "'\n",
                                      0755);
    write_file("home/.config/velk4/helpers.rc", "MailReader=" + recorder + "\n");
  }

  void TearDown() override {
    // The archive's folder is left for the mail program; not for the tests.
    if (!archive_.empty()) {
      gchar* folder = g_path_get_dirname(archive_.c_str());
      kal::test::remove_tree(folder);
      g_free(folder);
    }
    HomeTest::TearDown();
  }

  int send(const std::vector<std::string>& files) {
    std::vector<std::string> args = {"kalmora-sendto-email"};
    args.insert(args.end(), files.begin(), files.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return dravik_sendto_email_main(int(args.size()), argv.data());
  }

  // The recorded arguments after the program's own name, or "" when the
  // mail program was not started.
  std::string mailed(bool expect = true) {
    for (int i = 0; i < (expect ? 500 : 50) && !g_file_test(log_.c_str(), G_FILE_TEST_EXISTS); ++i) g_usleep(10000);
    return g_file_test(log_.c_str(), G_FILE_TEST_EXISTS) ? read_file(log_) : "";
  }

  static std::string uri(const std::string& file) {
    gchar* u = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    std::string out = u;
    g_free(u);
    return out;
  }

  // The names unzip lists in the archive a mail URI attaches.
  std::vector<std::string> archive_names(const std::string& mail) {
    const std::string prefix = "mailto:?attach=";
    EXPECT_EQ(mail.rfind(prefix, 0), 0u) << mail;
    std::string attachment = mail.substr(prefix.size(), mail.find('\n') - prefix.size());
    EXPECT_EQ(attachment.find("&attach="), std::string::npos) << mail;
    gchar* file = g_filename_from_uri(attachment.c_str(), nullptr, nullptr);
    EXPECT_NE(file, nullptr) << attachment;
    if (file == nullptr) return {};
    if (!archive_.empty()) {
      gchar* folder = g_path_get_dirname(archive_.c_str());
      kal::test::remove_tree(folder);
      g_free(folder);
    }
    archive_ = file;
    g_free(file);
    CommandResult r = run_command({"unzip", "-Z1", archive_});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> names;
    for (size_t start = 0, end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
      names.push_back(r.out.substr(start, end - start));
    std::sort(names.begin(), names.end());
    return names;
  }

  // A name no other test process uses, for the folder to be sent: the
  // temporary folder is shared, and its archive is named after it.
  std::string unique_name() const {
    gchar* base = g_path_get_basename(root().c_str());
    std::string name = base;
    g_free(base);
    return name;
  }

  // How many private folders of the tool that this test made are left in
  // the temporary folder: those with a link into this test's files or an
  // archive named after unique_name().
  int leftover_folders() const {
    GDir* tmp = g_dir_open(g_get_tmp_dir(), 0, nullptr);
    int found = 0;
    while (const char* name = tmp ? g_dir_read_name(tmp) : nullptr) {
      if (!g_str_has_prefix(name, "kalmora-sendto-email.")) continue;
      std::string folder = std::string(g_get_tmp_dir()) + "/" + name;
      bool ours = g_file_test((folder + "/" + unique_name() + ".zip").c_str(), G_FILE_TEST_EXISTS);
      if (GDir* links = g_dir_open((folder + "/files").c_str(), 0, nullptr)) {
        while (const char* link = g_dir_read_name(links)) {
          gchar* target = g_file_read_link((folder + "/files/" + link).c_str(), nullptr);
          ours = ours || (target != nullptr && g_str_has_prefix(target, (root() + "/").c_str()));
          g_free(target);
        }
        g_dir_close(links);
      }
      if (ours) ++found;
    }
    if (tmp != nullptr) g_dir_close(tmp);
    return found;
  }

  std::string log_;
  std::string archive_;
};

// Queues a response for the dialog after the progress dialog, which only
// zip's end may answer. Made after the answerer, its hook runs after the
// answerer's for the same dialog.
class AfterProgress {
 public:
  AfterProgress(kal::test::DialogAnswerer* answerer, int response) : answerer_(answerer), response_(response) {
    signal_id_ = g_signal_lookup("map", GTK_TYPE_WIDGET);
    hook_ = g_signal_add_emission_hook(signal_id_, 0, &AfterProgress::on_map, this, nullptr);
  }
  ~AfterProgress() { g_signal_remove_emission_hook(signal_id_, hook_); }
  AfterProgress(const AfterProgress&) = delete;
  AfterProgress& operator=(const AfterProgress&) = delete;

 private:
  static gboolean on_map(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer data) {
    auto* self = static_cast<AfterProgress*>(data);
    GObject* object = n_values > 0 ? static_cast<GObject*>(g_value_get_object(&values[0])) : nullptr;
    if (GTK_IS_DIALOG(object)) {
      const char* title = gtk_window_get_title(GTK_WINDOW(object));
      if (title != nullptr && strcmp(title, "Compressing files...") == 0) self->answerer_->push(self->response_);
    }
    return TRUE;
  }
  kal::test::DialogAnswerer* answerer_;
  int response_;
  guint signal_id_ = 0;
  gulong hook_ = 0;
};

TEST_F(SendtoEmailTest, ArgumentErrors) {
  CommandResult r = run_command({kal::test::build_dir() + "/kalmora", "--internal-command", "kalmora-sendto-email"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Usage: kalmora-sendto-email [FILES...]\n");
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  testing::internal::CaptureStderr();
  EXPECT_EQ(send({"/"}), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "kalmora-sendto-email: Invalid argument \"/\": " + std::string(g_strerror(EFBIG)) + "\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(send({path("missing")}), 1);
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("kalmora-sendto-email: Invalid argument \"" + path("missing") + "\": ", 0), 0u) << err;
  EXPECT_EQ(mailed(false), "");
}

TEST_F(SendtoEmailTest, OneSmallFileGoesDirectly) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  std::string file = write_file("docs/report.txt", std::string(204800, 'x'));
  kal::test::DialogAnswerer answerer;
  EXPECT_EQ(send({file}), 0);
  EXPECT_TRUE(answerer.seen().empty());
  EXPECT_EQ(mailed(), "mailto:?attach=" + uri(file) + "\n");
}

// A trashed file is attached from where its real file lies: a mail program
// cannot read trash URIs.
TEST_F(SendtoEmailTest, TrashedFileIsAttachedByItsRealFile) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  std::string real = write_file("home/.local/share/Trash/files/old note.txt", "x");
  write_file("home/.local/share/Trash/info/old note.txt.trashinfo",
             "[Trash Info]\nPath=/somewhere/old note.txt\nDeletionDate=2020-01-02T03:04:05\n");
  EXPECT_EQ(send({"trash:///0-old%20note.txt"}), 0);
  EXPECT_EQ(mailed(), "mailto:?attach=" + uri(real) + "\n");
}

TEST_F(SendtoEmailTest, TwoFilesDirectlyAndAsArchive) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  // Names that must not become zip options or take the archive's place.
  std::string a = write_file("docs/-T", "first\n");
  std::string b = write_file("docs/docs.zip", "second, not a zip\n");

  {
    kal::test::DialogAnswerer answerer({1});  // "Send directly"
    EXPECT_EQ(send({a, b}), 0);
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].text, "Send 2 files as compressed archive?");
    EXPECT_EQ(mailed(), "mailto:?attach=" + uri(a) + "&attach=" + uri(b) + "\n");
  }
  g_unlink(log_.c_str());
  {
    kal::test::DialogAnswerer answerer({0});  // "Send as archive"
    EXPECT_EQ(send({a, b}), 0);
    std::string mail = mailed();
    EXPECT_NE(mail.find("/docs.zip\n"), std::string::npos) << mail;
    EXPECT_EQ(archive_names(mail), (std::vector<std::string>{"-T", "docs.zip"}));
    // The archive is new, in a folder of its own under the user's
    // temporary folder; the links to the user's files are gone.
    EXPECT_EQ(archive_.rfind(std::string(g_get_tmp_dir()) + "/kalmora-sendto-email.", 0), 0u) << archive_;
    gchar* folder = g_path_get_dirname(archive_.c_str());
    EXPECT_FALSE(g_file_test((std::string(folder) + "/files").c_str(), G_FILE_TEST_EXISTS));
    g_free(folder);
  }
  EXPECT_EQ(read_file(b), "second, not a zip\n");
  EXPECT_EQ(read_file(a), "first\n");
}

TEST_F(SendtoEmailTest, FolderIsCompressedWithoutAsking) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  write_file("docs/-T", "first\n");
  write_file("docs/docs.zip", "second\n");
  kal::test::DialogAnswerer answerer;
  EXPECT_EQ(send({path("docs")}), 0);
  // Only the progress dialog showed; no question.
  for (const auto& seen : answerer.seen()) EXPECT_EQ(seen.title, "Compressing files...") << seen.text;
  std::string mail = mailed();
  EXPECT_NE(mail.find("/docs.zip\n"), std::string::npos) << mail;
  EXPECT_EQ(archive_names(mail), (std::vector<std::string>{"docs/", "docs/-T", "docs/docs.zip"}));
}

TEST_F(SendtoEmailTest, CancelSendsNothing) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  std::string big = write_file("docs/report.final.txt", std::string(204801, 'x'));
  kal::test::DialogAnswerer answerer({GTK_RESPONSE_CANCEL});
  EXPECT_EQ(send({big}), 0);
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text, "Send \"report.final.txt\" as compressed archive?");
  EXPECT_EQ(mailed(false), "");
}

TEST_F(SendtoEmailTest, ArchiveIsNamedAfterTheFile) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  std::string big = write_file("docs/report.final.txt", std::string(204801, 'x'));
  kal::test::DialogAnswerer answerer({0});
  EXPECT_EQ(send({big}), 0);
  std::string mail = mailed();
  EXPECT_NE(mail.find("/report.final.zip\n"), std::string::npos) << mail;
  EXPECT_EQ(archive_names(mail), (std::vector<std::string>{"report.final.txt"}));
}

TEST_F(SendtoEmailTest, SameNameTwiceCannotBeLinked) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  std::string a = write_file("one/a.txt", "1");
  std::string b = write_file("two/a.txt", "2");
  kal::test::DialogAnswerer answerer({0, GTK_RESPONSE_CLOSE});
  EXPECT_EQ(send({a, b}), 0);
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[1].text, "Failed to create symbolic link for \"a.txt\".");
  EXPECT_EQ(mailed(false), "");
  // The folder goes with the links made so far.
  EXPECT_EQ(leftover_folders(), 0);
  EXPECT_EQ(read_file(a), "1");
  EXPECT_EQ(read_file(b), "2");
}

// Every failure after the folder was made removes it: a zip that fails,
// and a mail program that cannot be started for the archive.
TEST_F(SendtoEmailTest, FailuresLeaveNoFolderBehind) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  std::string folder = unique_name();
  write_file(folder + "/a.txt", "a");
  std::string old_path = g_getenv("PATH");
  struct Case {
    const char* label;
    const char* zip;  // a stand-in, or NULL for the real one
    const char* mail_reader;
    const char* error;
  } cases[] = {
      {"zip fails", "exit 3", nullptr, "Failed to compress 1 file."},
      {"no mail program", nullptr, "kal-no-such-mailer", "Failed to compose new email."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.zip != nullptr) {
      write_file("zipbin/zip", std::string("#!/bin/sh\n") + c.zip + "\n", 0755);
      g_setenv("PATH", (path("zipbin") + ":" + old_path).c_str(), TRUE);
    }
    if (c.mail_reader != nullptr)
      write_file("home/.config/velk4/helpers.rc", std::string("MailReader=") + c.mail_reader + "\n");
    kal::test::DialogAnswerer answerer;
    AfterProgress after(&answerer, GTK_RESPONSE_CLOSE);
    send({path(folder)});
    g_setenv("PATH", old_path.c_str(), TRUE);
    ASSERT_EQ(answerer.seen().size(), 2u);
    EXPECT_EQ(answerer.seen()[0].title, "Compressing files...");
    EXPECT_EQ(answerer.seen()[1].text, c.error);
    EXPECT_EQ(mailed(false), "");
    EXPECT_EQ(leftover_folders(), 0);
  }
  EXPECT_EQ(read_file(path(folder + "/a.txt")), "a");
}

// With a stand-in zip that never ends: cancelling its progress stops it,
// the private folder is gone and nothing is sent.
TEST_F(SendtoEmailTest, CancelledOrFailedCompression) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  std::string file = write_file("docs/a.txt", "a");
  std::string old_path = g_getenv("PATH");
  struct Case {
    const char* zip;
    std::vector<int> answers;
    const char* error;
  } cases[] = {
      {"exec /bin/sleep 30", {GTK_RESPONSE_CANCEL}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zip);
    write_file("zipbin/zip", std::string("#!/bin/sh\n") + c.zip + "\n", 0755);
    g_setenv("PATH", (path("zipbin") + ":" + old_path).c_str(), TRUE);
    kal::test::DialogAnswerer answerer(c.answers);
    gint64 start = g_get_monotonic_time();
    EXPECT_EQ(send({path("docs")}), 0);
    EXPECT_LT(g_get_monotonic_time() - start, 20 * G_USEC_PER_SEC);
    ASSERT_GE(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].title, "Compressing files...");
    if (c.error != nullptr) {
      ASSERT_EQ(answerer.seen().size(), 2u);
      EXPECT_EQ(answerer.seen()[1].text, c.error);
    }
    EXPECT_EQ(mailed(false), "");
    // No folder of ours is left (its link would point at our folder).
    GDir* tmp = g_dir_open(g_get_tmp_dir(), 0, nullptr);
    while (const char* name = g_dir_read_name(tmp)) {
      if (!g_str_has_prefix(name, "kalmora-sendto-email.")) continue;
      std::string link = std::string(g_get_tmp_dir()) + "/" + name + "/files/docs";
      gchar* target = g_file_read_link(link.c_str(), nullptr);
      EXPECT_TRUE(target == nullptr || path("docs") != target) << name;
      g_free(target);
    }
    g_dir_close(tmp);
  }
  g_setenv("PATH", old_path.c_str(), TRUE);
  EXPECT_EQ(read_file(file), "a");
}

TEST_F(SendtoEmailTest, FailedComposeIsShownAndFails) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  write_file("home/.config/velk4/helpers.rc", "MailReader=kal-no-such-mailer\n");
  std::string file = write_file("docs/a.txt", "a");
  kal::test::DialogAnswerer answerer({GTK_RESPONSE_CLOSE});
  EXPECT_EQ(send({file}), 1);
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text, "Failed to compose new email.");
}

}  // namespace
