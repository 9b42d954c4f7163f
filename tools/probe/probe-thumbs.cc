// Probe commands of digests, pixbuf loading, the Exif reader and the
// thumbnail cache.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/kal-holders.h"
#include "tools/probe/probe-util.h"
#include "tools/probe/probe.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/dravik-vfs-internal-commands.h"
#include "vfs/paths/dravik-vfs-path.h"
#include "vfs/thumbs/dravik-vfs-thumb-factory.h"
#include "widgets/ruk-exif.h"
#include "widgets/ruk-md5.h"
#include "widgets/ruk-pixbuf.h"

namespace {

using kal::probe::VfsLayer;

// TEXT TAB DIGEST.
int cmd_md5(int argc, char** argv) {
  if (argc < 2) return kal::probe::usage_error(argv[0]);
  for (int i = 1; i < argc; ++i) {
    // The holder frees each digest at the end of its turn of the loop.
    kal::GChars digest(ruk_str_get_md5_str(argv[i]));
    std::printf("%s\t%s\n", argv[i], digest.get());
  }
  return 0;
}

// FILE TAB cached|made TAB PATH, or FILE TAB failed TAB FAILURE-RECORD, or
// FILE TAB error TAB MESSAGE.
int cmd_thumb(int argc, char** argv) {
  DravikVfsThumbSize size = DRAVIK_VFS_THUMB_SIZE_NORMAL;
  int first = 1;
  // argc > 2 makes sure that argv[2] exists before it is compared.
  if (argc > 2 && std::strcmp(argv[1], "--size") == 0) {
    if (std::strcmp(argv[2], "normal") == 0)
      size = DRAVIK_VFS_THUMB_SIZE_NORMAL;
    else if (std::strcmp(argv[2], "large") == 0)
      size = DRAVIK_VFS_THUMB_SIZE_LARGE;
    else
      return kal::probe::usage_error(argv[0]);
    // Files now start after the option and its value. "thumb --size large" has argc 3, so first
    // equals argc and the next check reports a usage error.
    first = 3;
  }
  if (first >= argc) return kal::probe::usage_error(argv[0]);

  // Declared before the factory and the paths, so it is destroyed after them and the layer
  // outlasts everything that uses it.
  VfsLayer layer;
  auto factory = kal::adopt(dravik_vfs_thumb_factory_new(size));
  int status = 0;
  for (int i = first; i < argc; ++i) {
    kal::Error error;
    auto path = kal::adopt(dravik_vfs_path_new(argv[i], error.out()));
    // Stays empty when either the path or the file information fails, so a single test covers both
    // and error holds the reason.
    kal::Ref<DravikVfsInfo> info;
    if (path) info = kal::adopt(dravik_vfs_info_new_for_path(path.get(), error.out()));
    if (!info) {
      std::printf("%s\terror\t%s\n", argv[i], error.message());
      status = 1;
      continue;
    }
    // The cache is asked first, so a thumbnail that is already there is reported without
    // generating anything.
    kal::GChars found(dravik_vfs_thumb_factory_lookup_thumbnail(factory.get(), info.get()));
    if (found) {
      std::printf("%s\tcached\t%s\n", argv[i], found.get());
      continue;
    }
    if (!dravik_vfs_thumb_factory_can_thumbnail(factory.get(), info.get())) {
      // TRUE as the third argument asks for the path of the failure record instead of a thumbnail,
      // as in the "fail" row of cmd_thumb_path.
      kal::GChars failed(dravik_vfs_get_thumb_path(0, 0, TRUE, FALSE, info.get(), nullptr));
      // A refusal has two forms: with a failure on record the path of that record is printed, and
      // without one a fixed text takes its place.
      bool has_record = dravik_vfs_thumb_factory_has_failed_thumbnail(factory.get(), info.get());
      std::printf("%s\tfailed\t%s\n", argv[i], has_record ? failed.get() : "cannot be thumbnailed");
      status = 1;
      continue;
    }
    // The pixbuf does not tell where its file is, so a second lookup finds the path. "made" needs
    // both: a pixbuf that the cache then cannot find is reported as failed.
    auto pixbuf = kal::adopt(dravik_vfs_thumb_factory_generate_thumbnail(factory.get(), info.get()));
    kal::GChars made(dravik_vfs_thumb_factory_lookup_thumbnail(factory.get(), info.get()));
    if (pixbuf && made) {
      std::printf("%s\tmade\t%s\n", argv[i], made.get());
    } else {
      kal::GChars failed(dravik_vfs_get_thumb_path(0, 0, TRUE, FALSE, info.get(), nullptr));
      std::printf("%s\tfailed\t%s\n", argv[i], failed.get());
      status = 1;
    }
  }
  return status;
}

// KIND TAB PATH for normal, large, larger and the failure record.
int cmd_thumb_path(int argc, char** argv) {
  if (argc != 2) return kal::probe::usage_error(argv[0]);
  VfsLayer layer;
  kal::Error error;
  auto path = kal::adopt(dravik_vfs_path_new(argv[1], error.out()));
  if (!path) {
    std::fprintf(stderr, "kalmora-probe: %s\n", error.message());
    return 1;
  }
  // The path of a cache entry needs only the source's path.
  DravikVfsInfo info{};
  // Borrowed from path, which keeps the reference and must outlive info. As info is a plain zeroed
  // struct on the stack, it is never unreferenced.
  info.path = path.get();
  // One side serves as both width and height, so 128, 256 and 512 ask for the normal, large and
  // larger entries. The last row repeats 128 and differs only in the failed flag.
  const struct {
    const char* kind;
    gint side;
    gboolean failed;
  } kinds[] = {{"normal", 128, FALSE}, {"large", 256, FALSE}, {"larger", 512, FALSE}, {"fail", 128, TRUE}};
  for (const auto& k : kinds) {
    kal::GChars file(dravik_vfs_get_thumb_path(k.side, k.side, k.failed, FALSE, &info, error.out()));
    // The first path that cannot be made ends the command; rows before it are already printed.
    if (!file) {
      std::fprintf(stderr, "kalmora-probe: %s\n", error.message());
      return 1;
    }
    std::printf("%s\t%s\n", k.kind, file.get());
  }
  return 0;
}

// Passed through the scan's user_data so that both scans can share print_tag and still label their
// lines.
struct ExifWalk {
  const char* segment;
};

gboolean print_tag(const RukExifReader* reader, guint16 tag, guint16 type, guint32 count,
                   const guchar* value, gpointer user_data) {
  const auto* walk = static_cast<const ExifWalk*>(user_data);
  std::string text;
  switch (type) {
    case RUK_EXIF_TYPE_ASCII:
      // Ends at a NUL or after count bytes, whichever comes first, so a value without a terminator
      // is not read past its end. The backslash is escaped too: a real tab prints as \t, while a
      // backslash followed by "t" prints as \\t.
      for (guint32 i = 0; i < count && value[i] != '\0'; ++i) {
        guchar c = value[i];
        if (c == '\\') text += "\\\\";
        else if (c == '\t') text += "\\t";
        else if (c == '\n') text += "\\n";
        else if (c == '\r') text += "\\r";
        else text += char(c);
      }
      break;
    case RUK_EXIF_TYPE_SHORT:
      // Shows at most eight numbers of two bytes each, so the fourth is read at offset 6. They go
      // through the reader because Exif data may be in either byte order.
      for (guint32 i = 0; i < count && i < 8; ++i)
        text += (i ? " " : "") + std::to_string(ruk_exif_read_uint16(reader, value + 2 * i));
      break;
    case RUK_EXIF_TYPE_LONG:
      for (guint32 i = 0; i < count && i < 8; ++i)
        text += (i ? " " : "") + std::to_string(ruk_exif_read_uint32(reader, value + 4 * i));
      break;
    case RUK_EXIF_TYPE_RATIONAL:
      // Each value is a pair of 32-bit numbers, the numerator at 8 * i and the denominator four
      // bytes later. The pair is printed undivided, so 1/50 stays exact and a zero denominator
      // needs no special case.
      for (guint32 i = 0; i < count && i < 4; ++i)
        text += (i ? " " : "") + std::to_string(ruk_exif_read_uint32(reader, value + 8 * i)) + "/" +
                std::to_string(ruk_exif_read_uint32(reader, value + 8 * i + 4));
      break;
    default:
      // Prints one byte per counted element, 16 at most, as two hex digits without separators: the
      // bytes 2 and 48 become "0230". The buffer holds the two digits and the NUL.
      for (guint32 i = 0; i < count && i < 16; ++i) {
        char hex[3];
        std::snprintf(hex, sizeof(hex), "%02x", value[i]);
        text += hex;
      }
      break;
  }
  // The count is the tag's own and not the number of values shown: 20 shorts print a count of 20
  // and eight numbers.
  std::printf("%s\t0x%04x\t%u\t%u\t%s\n", walk->segment, tag, type, count, text.c_str());
  return TRUE;
}

// SEGMENT TAB TAG TAB TYPE TAB COUNT TAB VALUE, for the Exif (APP1) and
// multi-picture (APP2) directories.
int cmd_exif(int argc, char** argv) {
  if (argc != 2) return kal::probe::usage_error(argv[0]);
  ExifWalk app1{"APP1"}, app2{"APP2"};
  // The || runs the APP2 scan only when the APP1 scan succeeds. If the second one fails, the APP1
  // lines are already printed although the status is 1.
  if (!ruk_exif_scan_file(argv[1], RUK_EXIF_MARKER_APP1, nullptr, print_tag, &app1) ||
      !ruk_exif_scan_file(argv[1], RUK_EXIF_MARKER_APP2, nullptr, print_tag, &app2)) {
    std::fprintf(stderr, "kalmora-probe: cannot read %s\n", argv[1]);
    return 1;
  }
  return 0;
}

// WIDTH TAB HEIGHT of the image loaded (aspect kept) and saved as PNG.
int cmd_pixbuf_load_max(int argc, char** argv) {
  if (argc != 5) return kal::probe::usage_error(argv[0]);
  // atoi gives 0 for text without a leading number, so "abc" is turned away together with "0" and
  // "-5", while "12x" passes as 12.
  int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  if (width <= 0 || height <= 0) return kal::probe::usage_error(argv[0]);
  kal::Error error;
  auto pixbuf = kal::adopt(
      ruk_gdk_pixbuf_new_from_file_at_max_size(argv[1], width, height, TRUE, error.out()));
  if (!pixbuf) {
    std::fprintf(stderr, "kalmora-probe: %s\n", error.message());
    return 1;
  }
  // The NULL ends the list of option pairs, which is empty here.
  if (!gdk_pixbuf_save(pixbuf.get(), argv[4], "png", error.out(), NULL)) {
    std::fprintf(stderr, "kalmora-probe: %s\n", error.message());
    return 1;
  }
  // This is the size after fitting and can be smaller than asked: with the aspect kept, a 4000 by
  // 3000 image in a 400 by 400 box gives 400 by 300.
  std::printf("%d\t%d\n", gdk_pixbuf_get_width(pixbuf.get()), gdk_pixbuf_get_height(pixbuf.get()));
  return 0;
}

// Thumbnail generation starts the image thumbnailer as this very
// executable with "--internal-command", as it would the program.
int cmd_internal_command(int argc, char** argv) {
  if (argc < 2) return kal::probe::usage_error(argv[0]);
  // Shifts the arguments a second time after main: "--internal-command NAME x" becomes argc 2 with
  // NAME as argv[0].
  int status = dravik_vfs_run_internal_command(argv[1], argc - 1, argv + 1);
  // A process exit status keeps only the low eight bits, so 1000 would reach the parent as 232; it
  // is turned into a plain 1.
  return status == 1000 ? 1 : status;
}

}  // namespace

KAL_PROBE_COMMAND("md5", "TEXT...", cmd_md5);
KAL_PROBE_COMMAND("thumb", "[--size normal|large] FILE...", cmd_thumb);
KAL_PROBE_COMMAND("thumb-path", "URI", cmd_thumb_path);
KAL_PROBE_COMMAND("exif", "FILE", cmd_exif);
KAL_PROBE_COMMAND("pixbuf-load-max", "FILE W H OUT", cmd_pixbuf_load_max);
// Registered like the other commands, so a child started with this option passes through the same
// setup and lookup in main.
KAL_PROBE_COMMAND("--internal-command", "NAME [ARGS...]", cmd_internal_command);
