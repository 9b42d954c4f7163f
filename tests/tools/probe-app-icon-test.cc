// "kalmora-probe icon": a file's icon or thumbnail through the icon
// factory, waited for as a view would, saved as a PNG.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"

namespace kal::test {
namespace {

class ProbeIconTest : public HomeTest {
 protected:
  // Without a display, on the hicolor theme.
  CommandResult probe(const std::vector<std::string>& args) {
    std::vector<std::string> argv{probe_program(), "icon"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_command(argv, {"DISPLAY=", "KALMORA_PROBE_ICON_THEME=hicolor"});
  }
  std::string image(const std::string& name, int w, int h, const char* type) {
    auto pb = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h));
    gdk_pixbuf_fill(pb.get(), 0x3080c0ff);
    const std::string file = path(name);
    EXPECT_TRUE(gdk_pixbuf_save(pb.get(), file.c_str(), type, nullptr, NULL));
    return file;
  }
};

TEST_F(ProbeIconTest, ThumbnailsAndIconsAsAViewGetsThem) {
  struct Case {
    std::string file;
    const char* size;
    std::string line;
    const char* folder;  // where the thumbnail was cached, or none
  };
  const Case cases[] = {
      // 160 x 120 (the small class), framed.
      {image("picture.png", 400, 300, "png"), "120", "thumbnail\t169\t129\n", "normal"},
      // A quick small one first, then the large class.
      {image("photo.jpg", 1200, 900, "jpeg"), "256", "thumbnail\t521\t393\n", "x-large"},
      // hicolor holds no document icon: the fallback picture, told apart.
      {write_file("notes.txt", "words\n"), "48", "fallback\t48\t48\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string out = path("out.png");
    CommandResult r = probe({c.file, c.size, out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.line);
    auto saved = adopt(gdk_pixbuf_new_from_file(out.c_str(), nullptr));
    ASSERT_TRUE(saved);
    // The image saved is the one described.
    EXPECT_EQ(c.line, c.line.substr(0, c.line.find('\t')) + "\t" + std::to_string(gdk_pixbuf_get_width(saved.get())) +
                          "\t" + std::to_string(gdk_pixbuf_get_height(saved.get())) + "\n");
    if (c.folder != nullptr) {
      kal::GChars uri(g_filename_to_uri(c.file.c_str(), nullptr, nullptr));
      kal::GChars digest(g_compute_checksum_for_string(G_CHECKSUM_MD5, uri.get(), -1));
      EXPECT_TRUE(g_file_test((home() + "/.cache/thumbnails/" + c.folder + "/" + digest.get() + ".png").c_str(),
                              G_FILE_TEST_EXISTS));
    }
  }
}

TEST_F(ProbeIconTest, Failures) {
  const std::string out = path("out.png");
  CommandResult r = probe({path("missing.png"), "48", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("kalmora-probe: "), std::string::npos) << r.err;
  for (const char* size : {"0", "x", "48px", "99999"}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(probe({path("a.png"), size, out}).status, 2);
  }
  EXPECT_EQ(probe({path("a.png"), "48"}).status, 2);
  r = probe({write_file("notes.txt", "x\n"), "48", path("no/such/folder/out.png")});
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(g_file_test(path("no").c_str(), G_FILE_TEST_EXISTS));
}

}  // namespace
}  // namespace kal::test
