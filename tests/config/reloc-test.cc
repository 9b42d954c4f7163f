// The installation prefix, the relocated built-in directories and the
// look-ups over the installation's extra search paths. Relocation is read
// once per process, so the layouts are checked through kalmora-probe.
#include <gtest/gtest.h>

#include <libintl.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "config/extra-resource.h"
#include "config/reloc.h"
#include "config/velk-resource.h"
#include "config/velk-utils.h"
#include "tests/config/config-test-util.h"
#include "tests/support/kal-test-env.h"

namespace {

using kal::test::LogCapture;
using kal::test::strv;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  gchar** parts = g_strsplit(text.c_str(), "\n", -1);
  for (gchar** p = parts; *p; ++p)
    if (**p) out.push_back(*p);
  g_strfreev(parts);
  return out;
}

using kal::test::probe_program;

class Reloc : public kal::test::HomeTest {
 protected:
  std::vector<std::string> dirs_of(const std::string& program, const std::vector<std::string>& env) {
    auto result = kal::test::run_command({program, "dirs"}, env);
    EXPECT_EQ(result.status, 0) << result.err;
    return lines(result.out);
  }
};

TEST_F(Reloc, LayoutsOfTheEdgeCases) {
  struct Case {
    const char* name;
    std::vector<std::string> env;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"prefix /opt/x",
       {"KALMORA_PREFIX=/opt/x"},
       {"0\t/opt/x/", "1\t/opt/x/bin", "2\t/opt/x/lib", "3\t/opt/x/lib/rpm", "4\t/opt/x/share", "5\t/opt/etc",
        "6\t/opt/x/share/locale", "7\t/opt/x/lib/kalmorax-1"}},
      {"prefix /usr",
       {"KALMORA_PREFIX=/usr"},
       {"0\t/usr/", "1\t/usr/bin", "2\t/usr/lib", "3\t/usr/lib/rpm", "4\t/usr/share", "5\t/etc",
        "6\t/usr/share/locale", "7\t/usr/lib/kalmorax-1"}},
      {"prefix not normalised",
       {"KALMORA_PREFIX=/opt//x/./y/../"},
       {"0\t/opt/x/", "1\t/opt/x/bin", "2\t/opt/x/lib", "3\t/opt/x/lib/rpm", "4\t/opt/x/share", "5\t/opt/etc",
        "6\t/opt/x/share/locale", "7\t/opt/x/lib/kalmorax-1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dirs_of(probe_program(), c.env), c.expected);
  }
}

// A copy of the program under another prefix finds it without help.
TEST_F(Reloc, CopyUnderAnotherPrefixRelocatesItself) {
  std::string app = path("opt/app");
  g_mkdir_with_parents((app + "/bin").c_str(), 0755);
  std::string copy = app + "/bin/kalmora-probe";
  std::string contents = read_file(probe_program());
  ASSERT_FALSE(contents.empty());
  write_file(copy, contents, 0755);
  const std::string opt = path("opt");
  EXPECT_EQ(dirs_of(copy, {}),
            (std::vector<std::string>{"0\t" + app + "/", "1\t" + app + "/bin", "2\t" + app + "/lib",
                                      "3\t" + app + "/lib/rpm", "4\t" + app + "/share", "5\t" + opt + "/etc",
                                      "6\t" + app + "/share/locale", "7\t" + app + "/lib/kalmorax-1"}));

  // The data look-up searches the user's data folder and the installation's
  // data folder before the XDG data folders.
  auto result = kal::test::run_command({copy, "resource", "dirs", "data"});
  ASSERT_EQ(result.status, 0) << result.err;
  auto dirs = lines(result.out);
  ASSERT_GE(dirs.size(), 3u);
  EXPECT_EQ(dirs[0], path("home/.local/share"));
  EXPECT_EQ(dirs[1], app + "/share");
  EXPECT_EQ(dirs[2], path("usr/share"));
  write_file("opt/app/share/Dravik/only-here.txt", "x");
  result = kal::test::run_command({copy, "resource", "lookup", "data", "Dravik/only-here.txt"});
  EXPECT_EQ(result.out, app + "/share/Dravik/only-here.txt\n");

  // Installed under /usr: no extra path, the look-ups are the plain ones.
  result = kal::test::run_command({probe_program(), "resource", "dirs", "data"}, {"KALMORA_PREFIX=/usr"});
  EXPECT_EQ(lines(result.out), strv(velk_resource_dirs(VELK_RESOURCE_DATA)));
}

TEST_F(Reloc, ExportsOverwriteAndSecondInitChangesNothing) {
  g_setenv("KALMORA_PREFIX", "/opt/x", TRUE);
  g_setenv("KALMORA_DATADIR", "/somewhere/else", TRUE);
  reloc_init_program_path("ignored-when-proc-is-readable");
  reloc_init("kalmora", RELOC_BINDIR);
  EXPECT_STREQ(reloc_get_dir(RELOC_DATADIR), "/opt/x/share");
  EXPECT_STREQ(g_getenv("KALMORA_DATADIR"), "/opt/x/share");
  EXPECT_STREQ(g_getenv("KALMORA_PREFIXDIR"), "/opt/x/");
  EXPECT_STREQ(g_getenv("KALMORA_DRAVIKXDIR"), "/opt/x/lib/kalmorax-1");
  const std::string program = reloc_get_program_path();
  EXPECT_NE(program.find("test-config"), std::string::npos);

  reloc_init("other", RELOC_LIBEXECDIR);
  reloc_init_program_path("other");
  EXPECT_STREQ(reloc_get_dir(RELOC_DATADIR), "/opt/x/share");
  EXPECT_EQ(reloc_get_program_path(), program);
  // Installed outside /usr: the extra data paths come first.
  auto data = strv(extra_resource_dirs(VELK_RESOURCE_DATA));
  ASSERT_GE(data.size(), 2u);
  EXPECT_EQ(data[0], path("home/.local/share"));
  EXPECT_EQ(data[1], "/opt/x/share");
  auto config = strv(extra_resource_dirs(VELK_RESOURCE_CONFIG));
  EXPECT_EQ(config[1], "/opt/etc/xdg");
}

// The library's own messages (here a directory error) come from the
// relocated installation's catalogues.
TEST_F(Reloc, OwnCatalogueFollowsTheRelocatedLocaleDirectory) {
  g_setenv("KALMORA_PREFIX", path("opt/app").c_str(), TRUE);
  reloc_init("kalmora", RELOC_BINDIR);
  write_file("file", "x");
  GError* error = nullptr;
  EXPECT_FALSE(velk_mkdirhier(path("file/sub").c_str(), 0700, &error));
  g_clear_error(&error);
  EXPECT_STREQ(bindtextdomain("Kalmora", nullptr), path("opt/app/share/locale").c_str());
}

// Worker threads may be the first to ask for a directory.
TEST_F(Reloc, FirstUseFromManyThreads) {
  g_setenv("KALMORA_PREFIX", "/opt/t", TRUE);
  std::vector<std::string> seen(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = reloc_get_dir(i); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(seen[0], "/opt/t/");
  EXPECT_EQ(seen[5], "/opt/etc");
  EXPECT_EQ(seen[7], "/opt/t/lib/kalmorax-1");
}

TEST_F(Reloc, ExtraLookups) {
  g_setenv("XDG_CONFIG_DIRS", path("etc/xdg").c_str(), TRUE);
  g_setenv("XDG_DATA_DIRS", path("usr/share").c_str(), TRUE);
  std::string extra = path("extra");
  extra_resource_push_path(VELK_RESOURCE_CONFIG, extra.c_str());
  extra_resource_push_path(VELK_RESOURCE_DATA, extra.c_str());
  write_file("extra/Dravik/uca.xml", "<actions/>");
  write_file("etc/xdg/Dravik/uca.xml", "<actions/>");
  g_mkdir_with_parents(path("extra/Other/").c_str(), 0755);
  write_file("etc/xdg/Other", "a file of that name");

  auto take = [](gchar* s) {
    std::string out = s ? s : "<null>";
    g_free(s);
    return out;
  };
  EXPECT_EQ(take(extra_resource_lookup(VELK_RESOURCE_CONFIG, "Dravik/uca.xml")), extra + "/Dravik/uca.xml");
  EXPECT_EQ(take(extra_resource_lookup(VELK_RESOURCE_CONFIG, "Dravik/")), extra + "/Dravik/");
  EXPECT_EQ(take(extra_resource_lookup(VELK_RESOURCE_CONFIG, "Other/")), extra + "/Other/");
  EXPECT_EQ(take(extra_resource_lookup(VELK_RESOURCE_CONFIG, "Other")), path("etc/xdg/Other"));
  EXPECT_EQ(strv(extra_resource_lookup_all(VELK_RESOURCE_CONFIG, "Dravik/uca.xml")),
            (std::vector<std::string>{extra + "/Dravik/uca.xml", path("etc/xdg/Dravik/uca.xml")}));

  // The same relative path under several folders is listed once, even
  // without the unique flag.
  write_file("extra/kal-thumbs/a.desktop", "");
  write_file("usr/share/kal-thumbs/a.desktop", "");
  write_file("usr/share/kal-thumbs/b.desktop", "");
  auto matched = strv(extra_resource_match(VELK_RESOURCE_DATA, "kal-thumbs/*.desktop", FALSE));
  std::sort(matched.begin(), matched.end());
  EXPECT_EQ(matched, (std::vector<std::string>{"kal-thumbs/a.desktop", "kal-thumbs/b.desktop"}));

  auto dirs = strv(extra_resource_dirs(VELK_RESOURCE_DATA));
  EXPECT_EQ(dirs.front(), extra);
  EXPECT_EQ(std::count(dirs.begin(), dirs.end(), "/usr/share"), 1);
}

TEST_F(Reloc, ExtraLookupChecksLogUnderTheFileSystemDomain) {
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {"push type", [] { extra_resource_push_path(VelkResourceType(7), "/x"); },
       "extra_resource_push_path: assertion 'TYPE_VALID (type)' failed"},
      {"push path", [] { extra_resource_push_path(VELK_RESOURCE_DATA, nullptr); },
       "extra_resource_push_path: assertion 'path != NULL' failed"},
      {"lookup name", [] { EXPECT_EQ(extra_resource_lookup(VELK_RESOURCE_DATA, ""), nullptr); },
       "extra_resource_lookup: assertion 'filename != NULL && strlen (filename) > 0' failed"},
      {"match pattern", [] { EXPECT_EQ(extra_resource_match(VELK_RESOURCE_DATA, nullptr, TRUE), nullptr); },
       "extra_resource_match: assertion 'pattern != NULL' failed"},
      {"dirs type", [] { EXPECT_EQ(extra_resource_dirs(VelkResourceType(9)), nullptr); },
       "extra_resource_dirs: assertion 'TYPE_VALID (type)' failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    c.call();
    bool found = false;
    for (const auto& m : log.messages())
      found = found || (m.domain == "dravik-vfs" && m.text.find(c.message) != std::string::npos);
    EXPECT_TRUE(found) << log.dump();
  }
}

}  // namespace
