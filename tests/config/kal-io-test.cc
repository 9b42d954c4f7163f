// The lock that lets several programs change one file in turn: it excludes
// another open of the lock file (in this process too, as in another), ends
// with its descriptor and is never taken through a planted link.
#include "config/kal-io.h"

#include <gtest/gtest.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/kal-test-env.h"

namespace {

class KalIo : public kal::test::HomeTest {
 protected:
  // Whether another open of the file could take the lock now.
  static bool free_to_lock(const std::string& file) {
    kal::Fd other(open(file.c_str(), O_RDONLY | O_CLOEXEC));
    return other && flock(other.get(), LOCK_EX | LOCK_NB) == 0;
  }
};

TEST_F(KalIo, LockFileExcludesOthersUntilItsDescriptorCloses) {
  const std::string file = path("settings.lock");
  {
    kal::Fd lock = kal::lock_file(file);
    ASSERT_TRUE(lock) << g_strerror(errno);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_FALSE(free_to_lock(file));
  }
  EXPECT_TRUE(free_to_lock(file));

  // An existing lock file is used as it is; a second taker waits for the first.
  kal::Fd first = kal::lock_file(file);
  ASSERT_TRUE(first);
  EXPECT_FALSE(free_to_lock(file));
  first.reset();
  kal::Fd second = kal::lock_file(file);
  EXPECT_TRUE(second);
}

TEST_F(KalIo, LockFileRefusesALinkAndAMissingFolder) {
  const std::string target = write_file("elsewhere", "not ours");
  const std::string link = path("planted.lock");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  errno = 0;
  EXPECT_FALSE(kal::lock_file(link));
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(read_file(target), "not ours");

  errno = 0;
  EXPECT_FALSE(kal::lock_file(path("no-such-folder/x.lock")));
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
