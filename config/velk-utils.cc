/*
 * Collects process-level helpers: home and user directories, recursive directory creation,
 * locale-dependent file names, message catalogues, environment variables and expansion of command
 * strings. The home and user directories are determined once under a lock and never change
 * afterwards, so callers get pointers they must not free. The localized look-ups build candidate
 * names from the most specific locale to the least and test them on disk. Functions ending in _r
 * write into the caller's buffer.
 */
#include "config/velk-utils.h"

#include <errno.h>
#include <libintl.h>
#include <locale.h>
#include <pwd.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/reloc-private.h"
#include "config/reloc.h"

namespace {

constexpr const char* kCatalogue = "Kalmora";

GMutex dirs_lock;
gchar* homedir = nullptr;
gchar* userdir = nullptr;

// The library's own messages are translated from the program's catalogue.
// A relocated installation keeps its catalogues under its own prefix, so
// the binding follows the relocated locale directory.
void bind_own_catalogue() {
  static gsize done = 0;
  // The choice of directory is made once, at the first message. If that happens before relocation
  // is initialized, the built-in directory stays bound for the rest of the process.
  if (g_once_init_enter(&done)) {
    // Before the prefix is known the built-in directory is all there is.
    bindtextdomain(kCatalogue,
                   velk::reloc_initialized() ? reloc_get_dir(RELOC_LOCALEDIR) : "/usr/share/locale");
    // GLib messages are expected in UTF-8, whatever character set the locale uses.
    bind_textdomain_codeset(kCatalogue, "UTF-8");
    g_once_init_leave(&done, 1);
  }
}

// Names the catalogue explicitly, so the program's own default text domain is neither used nor
// changed. Without a translation, msgid itself comes back.
const char* own_text(const char* msgid) {
  bind_own_catalogue();
  return dgettext(kCatalogue, msgid);
}

// Caller holds dirs_lock. Returns TRUE when this was the first request.
bool ensure_dirs_locked() {
  // homedir doubles as the mark that both paths are set. They are never freed or replaced, which
  // is why the getters can return them after unlocking, and why a later change of VELK4HOME has no
  // effect.
  if (homedir) return false;
  const gchar* home = g_get_home_dir();
  if (home == nullptr || *home == '\0') {
    const gchar* prg = g_get_prgname();
    fprintf(stderr, "%s: Unable to determine users home directory\n", prg ? prg : "kalmora");
    exit(EXIT_FAILURE);
  }
  homedir = g_strdup(home);
  const gchar* velk4home = g_getenv("VELK4HOME");
  userdir = velk4home ? g_strdup(velk4home) : g_build_filename(homedir, ".velk4", nullptr);
  return true;
}

// Writes the directory and a slash, then the formatted name behind them. With "/home/u" and a
// length of 16 the first step uses 8 characters, leaving room for 7 more and the terminator. Text
// that does not fit gives NULL, and the buffer may then hold a cut-off path.
gchar* vformat_file(const gchar* dir, gchar* buffer, size_t len, const gchar* format, va_list args) {
  int n = snprintf(buffer, len, "%s/", dir);
  if (n < 0 || size_t(n) >= len) return nullptr;
  int m = vsnprintf(buffer + n, len - n, format, args);
  if (m < 0 || size_t(m) >= len - n) return nullptr;
  return buffer;
}

// The message locale, or LANG when it is not known.
const char* message_locale() {
  const char* locale = setlocale(LC_MESSAGES, nullptr);
  if (locale == nullptr || *locale == '\0') locale = g_getenv("LANG");
  return locale;
}

// The candidate names of the localized variants of name, best first.
std::string choose_localized(const char* name, GFileTest test) {
  const char* locale = message_locale();
  // A name without a slash is returned as it is, with no look at the disk.
  if (locale != nullptr && *locale != '\0' && strchr(name, '/') != nullptr) {
    std::string full = std::string(name) + "." + locale;
    if (g_file_test(full.c_str(), test)) return full;
    // Each pass cuts the locale at one delimiter. For "de_DE.UTF-8" the suffixes tried are
    // "de_DE.UTF-8", then "de_DE" (cut at '.'), then "de" (cut at '_'); '@' does not occur and is
    // skipped.
    for (char delimiter : {'.', '@', '_'}) {
      const char* at = strchr(locale, delimiter);
      if (at == nullptr) continue;
      std::string candidate = std::string(name) + "." + std::string(locale, at - locale);
      if (g_file_test(candidate.c_str(), test)) return candidate;
    }
  }
  // The plain name is the last resort and is not tested, so the result may not exist.
  return name;
}

// Cuts a name that is too long without reporting it, unlike vformat_file, which returns NULL.
gchar* copy_to_buffer(const std::string& s, gchar* buffer, size_t len) {
  g_strlcpy(buffer, s.c_str(), len);
  return buffer;
}

// Never returns null: after the message locale, LANGUAGE and LANG it settles for "C".
const char* path_locale() {
  const char* locale = setlocale(LC_MESSAGES, nullptr);
  if (locale == nullptr || *locale == '\0') locale = g_getenv("LANGUAGE");
  if (locale == nullptr || *locale == '\0') locale = g_getenv("LANG");
  if (locale == nullptr || *locale == '\0') locale = "C";
  return locale;
}

bool is_alnum(char c) { return g_ascii_isalnum(c); }

}  // namespace

// Creates each missing directory from the top down. "/a/b" first makes "/a", then "/a/b" with the
// given mode. Directories that already exist are accepted and keep their permissions. The umask
// belongs to the whole process, so files created by other threads during the call are affected by
// the temporary change.
gboolean velk_mkdirhier(const gchar* whole_path, gulong mode, GError** error) {
  kal_return_val_if_fail(whole_path != NULL, FALSE);

  std::string path = whole_path;
  // Trailing '/' name the same directory; it is made with the caller's mode.
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Starting at 1 skips the root slash and keeps path[pos - 1] below in range.
  size_t start = (!path.empty() && path[0] == '/') ? 1 : 0;
  mode_t old_mask = 0;
  bool mask_changed = false;
  int failure = path.empty() ? ENOENT : 0;

  // Going up to and including path.size() treats the end like a slash, so the last component is
  // made as well.
  for (size_t pos = start; pos <= path.size() && failure == 0 && path != "/"; ++pos) {
    if (pos < path.size() && path[pos] != '/') continue;
    // Repeated '/' give nothing to make.
    if (path[pos - 1] == '/') continue;
    bool last = pos == path.size();
    std::string dir = path.substr(0, pos);
    if (!mask_changed) {
      old_mask = umask(0);
      // Parents must stay writable and searchable by the owner whatever the caller's umask is, or
      // the next level could not be created. With a umask of 0377 this sets 0077, so a parent gets
      // mode 0700.
      umask(old_mask & ~(S_IWUSR | S_IXUSR));
      mask_changed = true;
    }
    int result;
    if (last) {
      // The final directory gets the requested mode filtered by the original umask, without the
      // relaxation used for parents.
      umask(old_mask);
      result = mkdir(dir.c_str(), mode_t(mode));
    } else {
      result = mkdir(dir.c_str(), 0777);
    }
    if (result != 0) {
      // The stat below can overwrite errno, so the reason mkdir failed is kept first.
      int saved = errno;
      struct stat st;
      // Any mkdir error is forgiven if a directory is there, not only EEXIST. This covers another
      // process creating it meanwhile, and stat also accepts a symbolic link to a directory.
      if (stat(dir.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) failure = ENOTDIR;
      } else {
        failure = saved;
      }
    }
  }
  // Also reached when the loop stops at a parent, where the relaxed umask would otherwise stay in
  // force.
  if (mask_changed) umask(old_mask);

  if (failure != 0) {
    if (error != nullptr) {
      g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(failure),
                  own_text("Error creating directory '%s': %s"), whole_path, g_strerror(failure));
    }
    return FALSE;
  }
  return TRUE;
}

// The string is owned here and stays valid for the life of the process. If no home directory can
// be determined, the process exits instead of returning NULL.
const gchar* velk_get_homedir(void) {
  kal::MutexLock lock(&dirs_lock);
  ensure_dirs_locked();
  return homedir;
}

const gchar* velk_get_userdir(void) {
  kal::MutexLock lock(&dirs_lock);
  if (ensure_dirs_locked() && !g_file_test(userdir, G_FILE_TEST_IS_DIR)) mkdir(userdir, 0700);
  return userdir;
}

// The format and its arguments give the part after the home directory and its slash. NULL means
// the path did not fit in len bytes.
gchar* velk_get_homefile_r(gchar* buffer, size_t len, const gchar* format, ...) {
  kal_return_val_if_fail(buffer != NULL, NULL);
  kal_return_val_if_fail(format != NULL, NULL);
  kal_return_val_if_fail(len > 0, NULL);
  va_list args;
  va_start(args, format);
  gchar* result = vformat_file(velk_get_homedir(), buffer, len, format, args);
  va_end(args);
  return result;
}

gchar* velk_get_userfile_r(gchar* buffer, size_t len, const gchar* format, ...) {
  kal_return_val_if_fail(buffer != NULL, NULL);
  kal_return_val_if_fail(format != NULL, NULL);
  kal_return_val_if_fail(len > 0, NULL);
  va_list args;
  va_start(args, format);
  gchar* result = vformat_file(velk_get_userdir(), buffer, len, format, args);
  va_end(args);
  return result;
}

// Also makes package the default domain of the whole process, so later plain gettext calls use it.
void velk_textdomain(const gchar* package, const gchar* localedir, const gchar* codeset) {
  kal_return_if_fail(package != NULL);
  kal_return_if_fail(localedir != NULL);
  bindtextdomain(package, localedir);
  bind_textdomain_codeset(package, codeset ? codeset : "UTF-8");
  textdomain(package);
}

gchar* velk_get_file_localized(const gchar* filename) {
  kal_return_val_if_fail(filename != NULL, NULL);
  return g_strdup(choose_localized(filename, G_FILE_TEST_IS_REGULAR).c_str());
}

gchar* velk_get_dir_localized(const gchar* directory) {
  kal_return_val_if_fail(directory != NULL, NULL);
  return g_strdup(choose_localized(directory, G_FILE_TEST_IS_DIR).c_str());
}

// The result is always buffer, even if the name had to be cut to len - 1 characters.
gchar* velk_get_file_localized_r(gchar* buffer, size_t len, const gchar* filename) {
  kal_return_val_if_fail(buffer != NULL, NULL);
  kal_return_val_if_fail(filename != NULL, NULL);
  return copy_to_buffer(choose_localized(filename, G_FILE_TEST_IS_REGULAR), buffer, len);
}

gchar* velk_get_dir_localized_r(gchar* buffer, size_t len, const gchar* directory) {
  kal_return_val_if_fail(buffer != NULL, NULL);
  kal_return_val_if_fail(directory != NULL, NULL);
  return copy_to_buffer(choose_localized(directory, G_FILE_TEST_IS_DIR), buffer, len);
}

// Searches a colon-separated list of path templates and copies the first existing path into dst.
// %F stands for the filename, %L for the full locale, %N for the program name and %l for the
// locale in successively shorter forms. Inserted text is not scanned again, so a ':' or '%' in
// filename is literal.
gchar* velk_get_path_localized(gchar* dst, size_t size, const gchar* paths, const gchar* filename,
                               GFileTest test) {
  kal_return_val_if_fail(paths != NULL, NULL);
  kal_return_val_if_fail(dst != NULL, NULL);
  kal_return_val_if_fail(size > 2, NULL);

  const std::string locale = path_locale();
  const char* program = g_get_prgname();
  // Room for the full locale plus one shortened form per delimiter. "de_DE.UTF-8" fills three
  // places: itself, "de_DE" and "de".
  std::string fills[4] = {locale};
  int n_fills = 1;
  for (char delimiter : {'.', '@', '_'}) {
    size_t at = locale.find(delimiter);
    if (at != std::string::npos) fills[n_fills++] = locale.substr(0, at);
  }

  const char* p = paths;
  for (;;) {
    // One alternative: text up to ':' or the end.
    std::string candidate;
    std::string::size_type slot = std::string::npos;
    for (; *p != '\0' && *p != ':'; ++p) {
      if (*p == '%' && p[1] != '\0') {
        switch (p[1]) {
          case 'F':
            if (filename) candidate += filename;
            ++p;
            break;
          case 'L':
            candidate += locale;
            ++p;
            break;
          case 'N':
            if (program) candidate += program;
            ++p;
            break;
          case 'l':
            // Only the position is remembered, since several locale forms are tried there later. A
            // second %l in the same alternative replaces the first position.
            slot = candidate.size();
            ++p;
            break;
          default:
            // An unknown sequence stays as it is: the '%' is added here and the next pass adds the
            // character after it.
            candidate += '%';
            break;
        }
      } else {
        candidate += *p;
      }
      // Reaching size - 1 characters ends the whole search, including later alternatives. size is
      // greater than 2 here, so the subtraction cannot wrap.
      if (candidate.size() >= size - 1) return nullptr;
    }

    if (slot == std::string::npos) {
      if (g_file_test(candidate.c_str(), test)) {
        g_strlcpy(dst, candidate.c_str(), size);
        return dst;
      }
    } else {
      for (int i = 0; i < n_fills; ++i) {
        // For "/x/%l/%F" and filename "a", the candidate is "/x//a" with the slot at 3, and
        // filling in "de" gives "/x/de/a".
        std::string filled = candidate.substr(0, slot) + fills[i] + candidate.substr(slot);
        // A form that is too long is only skipped, because the shorter ones after it may still
        // fit.
        if (filled.size() >= size) continue;
        if (g_file_test(filled.c_str(), test)) {
          g_strlcpy(dst, filled.c_str(), size);
          return dst;
        }
      }
    }
    if (*p == '\0') break;
    ++p;  // past ':'
  }
  return nullptr;
}

// Rates how well locale1 fits the possibly shorter locale2; higher is better and 0 is no match.
// "de_DE.UTF-8" scores 50 against itself, 2 against "de_DE" and 1 against "de". The order of
// arguments matters: "de" against "de_DE" scores 0.
guint velk_locale_match(const gchar* locale1, const gchar* locale2) {
  kal_return_val_if_fail(locale1 != NULL, 0);
  kal_return_val_if_fail(locale2 != NULL, 0);
  if (strcmp(locale1, locale2) == 0) return 50;
  size_t n = strlen(locale2);
  if (strncmp(locale1, locale2, n) != 0) return 0;
  // The character after the common part must be a delimiter, so "deu" does not match "de".
  switch (locale1[n]) {
    case '@':
      return 3;
    case '.':
      return 2;
    case '_':
      return 1;
    default:
      return 0;
  }
}

const gchar* velk_version_string(void) { return KAL_VELK_VERSION; }

// Any value other than the BSD and GPL constants gets the library licence text. Each full text is
// also its catalogue key, so changing even a space loses its translation.
const gchar* velk_get_license_text(guint license) {
  switch (license) {
    case VELK_LICENSE_BSD:
      return own_text(
          " Redistribution and use in source and binary forms, with or without\n"
          " modification, are permitted provided that the following conditions\n"
          " are met:\n\n"
          " 1. Redistributions of source code must retain the above copyright\n"
          "    notice, this list of conditions and the following disclaimer.\n"
          " 2. Redistributions in binary form must reproduce the above copyright\n"
          "    notice, this list of conditions and the following disclaimer in the\n"
          "    documentation and/or other materials provided with the distribution.\n\n"
          " THIS SOFTWARE IS PROVIDED BY THE AUTHOR ``AS IS'' AND ANY EXPRESS OR\n"
          " IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE IMPLIED WARRANTIES\n"
          " OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE ARE DISCLAIMED.\n"
          " IN NO EVENT SHALL THE AUTHOR BE LIABLE FOR ANY DIRECT, INDIRECT,\n"
          " INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL DAMAGES (INCLUDING, BUT\n"
          " NOT LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES; LOSS OF USE,\n"
          " DATA, OR PROFITS; OR BUSINESS INTERRUPTION) HOWEVER CAUSED AND ON ANY\n"
          " THEORY OF LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY, OR TORT\n"
          " (INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF THE USE OF\n"
          " THIS SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.\n");
    case VELK_LICENSE_GPL:
      return own_text(
          " This program is free software; you can redistribute it and/or modify\n"
          " it under the terms of the GNU General Public License as published\n"
          " by the Free Software Foundation; either version 2 of the License, or\n"
          " (at your option) any later version.\n\n"
          " This program is distributed in the hope that it will be useful,\n"
          " but WITHOUT ANY WARRANTY; without even the implied warranty of\n"
          " MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the\n"
          " GNU General Public License for more details.\n\n"
          " You should have received a copy of the GNU General Public License\n"
          " along with this program; if not, write to the Free Software\n"
          " Foundation, Inc., 51 Franklin Street, Fifth Floor, Boston,\n"
          " MA 02110-1301 USA.\n");
    default:
      return own_text(
          " This library is free software; you can redistribute it and/or\n"
          " modify it under the terms of the GNU Library General Public\n"
          " License as published by the Free Software Foundation; either\n"
          " version 2 of the License, or (at your option) any later version.\n\n"
          " This library is distributed in the hope that it will be useful,\n"
          " but WITHOUT ANY WARRANTY; without even the implied warranty of\n"
          " MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the GNU\n"
          " Library General Public License for more details.\n\n"
          " You should have received a copy of the GNU Library General Public\n"
          " License along with this library; if not, write to the Free\n"
          " Software Foundation, Inc., 51 Franklin Street, Fifth Floor,\n"
          " Boston, MA 02110-1301 USA.\n");
  }
}

const gchar* velk_strip_context(const gchar* msgid, const gchar* msgval) {
  // GLib removes the prefix up to '|' only when msgval is msgid itself, meaning there was no
  // translation: "Menu|Open" becomes "Open".
  return g_strip_context(msgid, msgval);
}

// Expands a leading '~' or '~name' and each $NAME, with entries in envp taking precedence over the
// process environment. Inserted values are not expanded again, so a value containing "$B" keeps it
// as text. The result is a new string of at most kLimit characters.
gchar* velk_expand_variables(const gchar* command, gchar** envp) {
  kal_return_val_if_fail(command != NULL, NULL);

  constexpr size_t kLimit = 2047;
  constexpr size_t kNameMax = 255;
  std::string out;
  const char* p = command;

  if (*p == '~') {
    ++p;
    if (*p == '/' || *p == '\0') {
      out += velk_get_homedir();
    } else if (is_alnum(*p)) {
      std::string user;
      while (is_alnum(*p) && user.size() < kNameMax) user += *p++;
      // "~name" takes that account's directory from the password database; the text after the name
      // follows through the main loop.
      struct passwd* pw = getpwnam(user.c_str());
      if (pw != nullptr && pw->pw_dir != nullptr) out += pw->pw_dir;
    }
  }

  while (*p != '\0' && out.size() < kLimit) {
    if (*p == '$') {
      ++p;
      if (!is_alnum(*p)) continue;
      std::string name;
      while (is_alnum(*p) && name.size() < kNameMax) name += *p++;
      const char* value = nullptr;
      if (envp != nullptr) {
        for (gchar** e = envp; *e != nullptr && value == nullptr; ++e) {
          // The '=' test rejects longer names that share the prefix: for "HOME", the entry
          // "HOMEDIR=/x" has 'D' at index 4 and is passed over.
          if (strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=')
            value = *e + name.size() + 1;
        }
      }
      if (value == nullptr) value = g_getenv(name.c_str());
      if (value != nullptr) {
        out += value;
      } else {
        // An unknown variable is put back as written, so it remains visible in the result.
        out += '$';
        out += name;
      }
    } else {
      out += *p++;
    }
  }
  // The loop checks the length before appending, so one long value can overshoot the limit and is
  // cut here.
  if (out.size() > kLimit) out.resize(kLimit);
  return g_strdup(out.c_str());
}

gchar* velk_gethostname(void) {
  char name[256];
  if (gethostname(name, sizeof name) != 0) {
    // g_error ends the program, so callers never see a NULL result.
    g_error("Unable to determine your hostname: %s", g_strerror(errno));
  }
  // POSIX leaves open whether a shortened host name is terminated.
  name[sizeof name - 1] = '\0';
  return g_strdup(name);
}

gint velk_putenv(const gchar* string) {
  // putenv keeps the string itself, so it must be a copy that lives on.
  gchar* copy = g_strdup(string);
  // g_strdup gives NULL only for a NULL argument, since GLib aborts when memory runs out.
  if (copy == nullptr) {
    errno = ENOMEM;
    return -1;
  }
  if (putenv(copy) != 0) {
    // Keeps the reason for the failure in case freeing the copy changes errno.
    int saved = errno;
    g_free(copy);
    errno = saved;
    return -1;
  }
  return 0;
}

// Returns 0 on success and -1 with errno set on failure. With overwrite FALSE an existing variable
// keeps its value and the result is still 0. Unlike putenv, setenv copies both strings.
gint velk_setenv(const gchar* name, const gchar* value, gboolean overwrite) {
  return setenv(name, value, overwrite);
}

void velk_unsetenv(const gchar* name) { unsetenv(name); }

gchar* velk_strjoin(const gchar* separator, gchar** strings, gint count) {
  kal_return_val_if_fail(count < 1, NULL);
  kal_return_val_if_fail(strings != NULL, NULL);
  size_t sep = separator ? strlen(separator) : 0;
  return static_cast<gchar*>(g_malloc0(sep * (count > 0 ? count - 1 : 0) + 1));
}
