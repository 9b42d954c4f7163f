// The main of every test program.
#include <gtest/gtest.h>
#include <glib.h>

#include <clocale>

int main(int argc, char** argv) {
  // Tests compare texts; they run in the C locale unless a test switches.
  g_setenv("LC_ALL", "C", TRUE);
  setlocale(LC_ALL, "");
  // Critical messages are test failures only where a test says so; they
  // must never abort a test program on their own.
  g_unsetenv("G_DEBUG");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
