#include "vfs/apps/dravik-vfs-exec.h"
#include "vfs/apps/dravik-vfs-exec-private.h"

#include <glib/gi18n-lib.h>
#include <string.h>
#include <sys/wait.h>

#include <string>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "vfs/dravik-vfs-internal-commands.h"
#include "vfs/paths/dravik-vfs-path-private.h"
#include "vfs/paths/dravik-vfs-path.h"
#include "vfs/apps/dravik-vfs-protocol-handlers.h"

extern char** environ;

namespace {

// Builds the shell text that g_shell_parse_argv splits, following the
// quoting the command line itself opened so that substituted text can
// always be inserted as one quoted piece: inside '...' or "..." the quote
// is closed, the quoted text inserted and the quote reopened.
class ShellText {
 public:
  // Literal command-line text (and environment values, which the user
  // wrote into the entry's environment on purpose).
  void literal(char c) {
    // The parser drops a comment up to the end of its line; a newline in
    // a name inserted there would end the comment early and turn the
    // rest of the name into command-line text.
    if (comment_) {
      text_ += c;
      if (c == '\n') comment_ = false;
      return;
    }
    if (state_ == State::kNone && !escaped_ && c == '#' &&
        (text_.empty() || text_.back() == ' ' || text_.back() == '\n')) {
      text_ += c;
      comment_ = true;
      return;
    }
    text_ += c;
    switch (state_) {
      case State::kNone:
        if (escaped_)
          escaped_ = false;
        else if (c == '\\')
          escaped_ = true;
        else if (c == '\'')
          state_ = State::kSingle;
        else if (c == '"')
          state_ = State::kDouble;
        break;
      case State::kSingle:
        if (c == '\'') state_ = State::kNone;
        break;
      case State::kDouble:
        if (escaped_)
          escaped_ = false;
        else if (c == '\\')
          escaped_ = true;
        else if (c == '"')
          state_ = State::kNone;
        break;
    }
  }
  void literal(const char* s) {
    for (; s != nullptr && *s != '\0'; ++s) literal(*s);
  }

  // Shell text whose quoting is balanced (made of g_shell_quote pieces).
  void quoted(const std::string& shell_text) {
    if (shell_text.empty()) return;
    if (comment_) {
      // Dropped by the parser with the comment, as long as no newline
      // ends the comment early.
      for (char c : shell_text)
        if (c != '\n') text_ += c;
      return;
    }
    // A pending backslash would escape our opening quote.
    if (escaped_) {
      text_.pop_back();
      escaped_ = false;
    }
    switch (state_) {
      case State::kNone:
        text_ += shell_text;
        break;
      case State::kSingle:
        text_ += '\'' + shell_text + '\'';
        break;
      case State::kDouble:
        text_ += '"' + shell_text + '"';
        break;
    }
  }

  const std::string& str() const { return text_; }

 private:
  enum class State { kNone, kSingle, kDouble };
  std::string text_;
  State state_ = State::kNone;
  bool escaped_ = false;
  bool comment_ = false;
};

std::string shell_quote(const gchar* text) {
  kal::GChars quoted(g_shell_quote(text));
  return quoted.get();
}

// The local file name of a path (a trash item's real file), as a string.
bool local_name_string(DravikVfsPath* path, std::string* out, GError** error) {
  kal::GChars name(dravik_vfs_path_dup_local_name(path, error));
  if (!name) return false;
  *out = name.get();
  return true;
}

// The local folder that holds a path's file. Of a trashed item that is the
// folder its real file lies in (the trash's own root has no file name).
bool local_folder(DravikVfsPath* path, std::string* out, GError** error) {
  std::string file;
  if (!local_name_string(path, &file, error)) return false;
  kal::GChars folder(g_path_get_dirname(file.c_str()));
  *out = folder.get();
  return true;
}

void append_word(std::string* list, const std::string& word) {
  if (!list->empty()) *list += ' ';
  *list += word;
}

// The shell text a field code stands for; FALSE when a path cannot be
// translated.
bool expand_field_code(char code, GList* path_list, const gchar* icon, const gchar* name, const gchar* desktop_file,
                       std::string* out, GError** error) {
  auto* first = path_list != nullptr ? static_cast<DravikVfsPath*>(path_list->data) : nullptr;
  std::string local;
  switch (code) {
    case 'c':
      if (name != nullptr) *out = shell_quote(name);
      return true;
    case 'd':
      if (first != nullptr && dravik_vfs_path_get_parent(first) != nullptr) {
        if (!local_folder(first, &local, error)) return false;
        *out = shell_quote(local.c_str());
      }
      return true;
    case 'D':
      for (GList* l = path_list; l != nullptr; l = l->next) {
        auto* path = static_cast<DravikVfsPath*>(l->data);
        if (dravik_vfs_path_get_parent(path) == nullptr) continue;
        if (!local_folder(path, &local, error)) return false;
        append_word(out, shell_quote(local.c_str()));
      }
      return true;
    case 'f':
      if (first != nullptr) {
        if (!local_name_string(first, &local, error)) return false;
        *out = shell_quote(local.c_str());
      }
      return true;
    case 'F':
      for (GList* l = path_list; l != nullptr; l = l->next) {
        if (!local_name_string(static_cast<DravikVfsPath*>(l->data), &local, error)) return false;
        append_word(out, shell_quote(local.c_str()));
      }
      return true;
    case 'i':
      if (icon != nullptr) *out = "--icon " + shell_quote(icon);
      return true;
    case 'k':
      if (desktop_file != nullptr) *out = shell_quote(desktop_file);
      return true;
    case 'n':
      if (first != nullptr) *out = shell_quote(dravik_vfs_path_get_name(first));
      return true;
    case 'N':
      for (GList* l = path_list; l != nullptr; l = l->next)
        append_word(out, shell_quote(dravik_vfs_path_get_name(static_cast<DravikVfsPath*>(l->data))));
      return true;
    case 'u':
      if (first != nullptr) {
        kal::GChars uri(dravik_vfs_path_dup_uri(first));
        *out = shell_quote(uri.get());
      }
      return true;
    case 'U':
      for (GList* l = path_list; l != nullptr; l = l->next) {
        kal::GChars uri(dravik_vfs_path_dup_uri(static_cast<DravikVfsPath*>(l->data)));
        append_word(out, shell_quote(uri.get()));
      }
      return true;
    default:
      return true;  // unknown codes vanish
  }
}

bool is_name_char(char c) {
  return g_ascii_isalnum(c) || c == '_';
}

}  // namespace

gboolean dravik_vfs_exec_parse(const gchar* exec, gboolean expand, GList* path_list, const gchar* icon,
                               const gchar* name, const gchar* desktop_file, gboolean terminal, gint* argc,
                               gchar*** argv, GError** error) {
  kal_return_val_if_fail(exec != NULL, FALSE);
  kal_return_val_if_fail(argv != NULL, FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);

  ShellText text;
  if (terminal) {
    gchar* program = nullptr;
    gchar* option = nullptr;
    if (dravik_vfs_terminal_emulator_argv(&program, &option)) {
      // Quoted, so a terminal in a folder with blanks and an option with
      // blanks stay one word each.
      text.quoted(shell_quote(program) + " " + shell_quote(option) + " ");
      g_free(program);
      g_free(option);
    }
  }

  for (const gchar* p = exec; *p != '\0'; ++p) {
    if (*p == '%' && p[1] != '\0') {
      ++p;
      if (*p == '%') {
        text.literal('%');
        continue;
      }
      std::string expansion;
      if (!expand_field_code(*p, path_list, icon, name, desktop_file, &expansion, error)) return FALSE;
      text.quoted(expansion);
    } else if (expand && *p == '$') {
      const gchar* q = p + 1;
      bool brace = *q == '{';
      if (brace) ++q;
      const gchar* start = q;
      while (is_name_char(*q)) ++q;
      std::string variable(start, size_t(q - start));
      if (!variable.empty()) text.literal(g_getenv(variable.c_str()));
      if (brace && *q == '}') ++q;
      p = q - 1;
    } else if (expand && *p == '\\') {
      if (p[1] == '\0') break;
      text.literal(*++p);
    } else {
      text.literal(*p);
    }
  }

  return g_shell_parse_argv(text.str().c_str(), argc, argv, error);
}

gchar* _dravik_vfs_exec_local_folder(DravikVfsPath* path, GError** error) {
  if (dravik_vfs_path_get_parent(path) == nullptr) return nullptr;
  std::string folder;
  if (!local_folder(path, &folder, error)) return nullptr;
  return g_strdup(folder.c_str());
}

gchar** _dravik_vfs_exec_environment(GdkScreen* screen, gchar** envp) {
  if (screen == nullptr) screen = gdk_screen_get_default();
  gchar** source = envp != nullptr ? envp : environ;
  GPtrArray* out = g_ptr_array_new();
  for (gchar** e = source; e != nullptr && *e != nullptr; ++e) {
    if (g_str_has_prefix(*e, "DESKTOP_STARTUP_ID")) continue;
    // Without a screen there is no display to name instead: keep ours.
    if (screen != nullptr && g_str_has_prefix(*e, "DISPLAY")) continue;
    g_ptr_array_add(out, g_strdup(*e));
  }
  if (screen != nullptr) {
    kal::GChars display(gdk_screen_make_display_name(screen));
    g_ptr_array_add(out, g_strconcat("DISPLAY=", display.get(), nullptr));
  }
  g_ptr_array_add(out, nullptr);
  return reinterpret_cast<gchar**>(g_ptr_array_free(out, FALSE));
}

gboolean dravik_vfs_exec_on_screen(GdkScreen* screen, const gchar* working_directory, gchar** argv, gchar** envp,
                                   GSpawnFlags flags, gboolean, const gchar*, GError** error) {
  kal_return_val_if_fail(screen == NULL || GDK_IS_SCREEN (screen), FALSE);
  kal_return_val_if_fail(argv != NULL && argv[0] != NULL, FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);
  kal::GStrv environment(_dravik_vfs_exec_environment(screen, envp));
  return dravik_vfs_spawn_async(working_directory, argv, environment.get(), flags, nullptr, error);
}

gboolean dravik_vfs_exec_sync(gchar** argv, GError** error) {
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);
  kal_return_val_if_fail(argv != NULL && argv[0] != NULL, FALSE);

  gchar* standard_error = nullptr;
  gint status = 0;
  if (!g_spawn_sync(nullptr, argv, nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
                    nullptr, nullptr, &standard_error, &status, error))
    return FALSE;
  kal::GChars text(standard_error);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return TRUE;

  gchar empty[1] = {'\0'};
  gchar* message = g_strstrip(text.get() != nullptr ? text.get() : empty);
  gsize length = strlen(message);
  while (length > 0 && message[length - 1] == '.') message[--length] = '\0';
  if (length == 0)
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, _("Unknown error"));
  else
    g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, "%s", message);
  return FALSE;
}
