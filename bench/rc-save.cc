// Saving and reading back rc values made of long runs of blanks: the cost
// of the writer's escaping must grow with the length of the value, not
// with its square. Exits non-zero when a value does not come back whole.
#include <glib.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "config/kal-holders.h"
#include "config/kal-io.h"
#include "config/velk-rc.h"

namespace {

struct Case {
  const char* name;
  std::string value;
};

// The monotonic clock counts microseconds, hence the division by 1e6; changes to the system time
// do not disturb it.
double seconds_since(gint64 started) { return double(g_get_monotonic_time() - started) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  const char* base = argc > 1 ? argv[1] : g_get_tmp_dir();
  // g_mkdtemp fills in the X's in place, so dir holds the real folder name afterwards.
  kal::GChars dir(g_build_filename(base, "rc-save-XXXXXX", nullptr));
  if (g_mkdtemp(dir.get()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const size_t mb = 1 << 20;
  std::string mixed(mb, ' ');
  // Repeats tab, space, space, so no two neighbouring blanks after the letter form a long run of
  // one character.
  for (size_t i = 0; i < mixed.size(); i += 3) mixed[i] = '\t';
  // From 64 KiB to 1 MiB the length grows 16 times: linear cost grows about 16 times too,
  // quadratic cost about 256 times.
  const Case cases[] = {
      {"64 KiB of spaces", std::string(65536, ' ')},
      {"1 MiB of spaces", std::string(mb, ' ')},
      {"1 MiB of spaces, then a letter", std::string(mb, ' ') + "x"},
      {"a letter, then 1 MiB of spaces", "x" + std::string(mb, ' ')},
      {"a letter, then 1 MiB of spaces and tabs", "x" + mixed},
  };
  std::printf("rc save benchmark in %s (best of 3)\n", dir.get());
  int status = 0;
  for (const Case& c : cases) {
    const std::string file = std::string(dir.get()) + "/bench.rc";
    double best_save = 1e9, best_read = 1e9;
    bool whole = true;
    for (int round = 0; round < 3; ++round) {
      // Each round saves to a file that does not exist yet, not over the last round's value.
      unlink(file.c_str());
      gint64 started = g_get_monotonic_time();
      VelkRc* rc = velk_rc_simple_open(file.c_str(), FALSE);
      velk_rc_set_group(rc, "Bench");
      velk_rc_write_entry(rc, "Value", c.value.c_str());
      // Closing is inside the timed span, so any writing put off until then still counts as
      // saving.
      velk_rc_close(rc);
      best_save = std::min(best_save, seconds_since(started));

      started = g_get_monotonic_time();
      rc = velk_rc_simple_open(file.c_str(), TRUE);
      velk_rc_set_group(rc, "Bench");
      const gchar* back = rc != nullptr ? velk_rc_read_entry(rc, "Value", nullptr) : nullptr;
      // Compared while rc is still open; one bad round marks the whole case, and a missing entry
      // counts as bad.
      whole = whole && back != nullptr && back == c.value;
      if (rc != nullptr) velk_rc_close(rc);
      best_read = std::min(best_read, seconds_since(started));
    }
    std::printf("  %-42s save %8.4f s  read %8.4f s  %s\n", c.name, best_save, best_read,
                whole ? "round trip ok" : "VALUE CHANGED");
    // A failed case does not stop the later ones, and the folder is still removed.
    if (!whole) status = 1;
  }
  kal::remove_tree(dir.get());
  return status;
}
