#include "vfs/apps/dravik-vfs-exec.h"
#include "vfs/apps/dravik-vfs-exec-private.h"

#include <glib/gi18n-lib.h>
#include <string.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "vfs/dravik-vfs-internal-commands.h"
#include "vfs/paths/dravik-vfs-path-private.h"
#include "vfs/paths/dravik-vfs-path.h"
#include "vfs/apps/dravik-vfs-protocol-handlers.h"

extern char** environ;

namespace {

// Builds the shell text of a command line, following the quoting the
// command line itself opened so that substituted text can always be
// inserted as one quoted piece: inside '...' or "..." the quote is closed,
// the quoted text inserted and the quote reopened. With the shell's own
// contexts on (a line for /bin/sh rather than g_shell_parse_argv), "$(...)"
// and backquotes open new levels of quoting inside any of them, and text
// inserted inside backquotes has its backslashes, backquotes and dollars
// escaped once per level, since the shell strips one backslash per level
// before it reads the inner command.
class ShellText {
 public:
  explicit ShellText(bool sh) : sh_(sh) {}

  // Literal command-line text (and environment values, which the user
  // wrote into the entry's environment on purpose).
  void literal(char c) {
    if (sh_) {
      sh_literal(c);
      return;
    }
    // The parser drops a comment up to the end of its line; a newline in
    // a name inserted there would end the comment early and turn the
    // rest of the name into command-line text.
    if (comment_) {
      text_ += c;
      if (c == '\n') comment_ = false;
      return;
    }
    if (top() == State::kNone && !escaped_ && c == '#' &&
        (text_.empty() || text_.back() == ' ' || text_.back() == '\n')) {
      text_ += c;
      comment_ = true;
      return;
    }
    text_ += c;
    switch (top()) {
      case State::kNone:
        if (escaped_)
          escaped_ = false;
        else if (c == '\\')
          escaped_ = true;
        else if (c == '\'')
          push(State::kSingle);
        else if (c == '"')
          push(State::kDouble);
        break;
      case State::kSingle:
        if (c == '\'') pop();
        break;
      case State::kDouble:
        if (escaped_)
          escaped_ = false;
        else if (c == '\\')
          escaped_ = true;
        else if (c == '"')
          pop();
        break;
      default:
        break;
    }
  }
  void literal(const char* s) {
    for (; s != nullptr && *s != '\0'; ++s) literal(*s);
  }

  // Shell text whose quoting is balanced (made of g_shell_quote pieces).
  void quoted(const std::string& shell_text) {
    if (shell_text.empty()) return;
    std::string piece;
    if (comment_) {
      // Dropped by the parser with the comment, as long as no newline
      // ends the comment early.
      for (char c : shell_text)
        if (c != '\n') piece += c;
    } else {
      // A pending backslash would escape our opening quote.
      if (escaped_) {
        text_.pop_back();
        escaped_ = false;
        raw_escaped_ = false;
      }
      switch (top()) {
        case State::kSingle:
          piece = '\'' + shell_text + '\'';
          break;
        case State::kDouble:
          piece = '"' + shell_text + '"';
          break;
        default:
          piece = shell_text;
          break;
      }
    }
    for (int level = 0; level < backquotes_; ++level) {
      std::string escaped;
      for (char c : piece) {
        if (c == '\\' || c == '`' || c == '$') escaped += '\\';
        escaped += c;
      }
      piece.swap(escaped);
    }
    text_ += piece;
    word_start_ = false;
    dollar_ = false;
  }

  const std::string& str() const { return text_; }

 private:
  // kNone is the line itself, kParen the inside of "$(...)" and
  // kBackquote that of `...`; all three read words the same way.
  enum class State { kNone, kSingle, kDouble, kParen, kBackquote };
  struct Level {
    State state;
    int parens;  // open "(" inside a "$(...)"
  };

  State top() const { return levels_.back().state; }
  void push(State state) {
    levels_.push_back({state, 0});
    if (state == State::kBackquote) ++backquotes_;
  }
  void pop() {
    if (levels_.size() <= 1) return;
    if (top() == State::kBackquote) --backquotes_;
    levels_.pop_back();
  }

  static bool is_word_break(char c) { return strchr(" \t\n;&|()<>", c) != nullptr; }

  void sh_literal(char c) {
    text_ += c;
    bool dollar = dollar_;
    dollar_ = false;
    bool word_start = word_start_;
    word_start_ = false;

    if (comment_) {
      if (c == '\n') {
        comment_ = false;
        word_start_ = true;
      }
      return;
    }
    // Inside backquotes the shell first looks for the closing backquote,
    // seeing only backslashes, whatever quotes lie between.
    if (backquotes_ > 0) {
      if (raw_escaped_) {
        raw_escaped_ = false;
      } else if (c == '\\') {
        raw_escaped_ = true;
      } else if (c == '`' && !escaped_) {
        while (top() != State::kBackquote) pop();
        pop();
        return;
      }
    }
    switch (top()) {
      case State::kNone:
      case State::kParen:
      case State::kBackquote:
        if (escaped_) {
          escaped_ = false;
        } else if (c == '\\') {
          escaped_ = true;
        } else if (c == '\'') {
          push(State::kSingle);
        } else if (c == '"') {
          push(State::kDouble);
        } else if (c == '`') {
          push(State::kBackquote);
          word_start_ = true;
        } else if (c == '#' && word_start) {
          comment_ = true;
        } else if (c == '$') {
          dollar_ = true;
        } else if (c == '(' && dollar) {
          push(State::kParen);
          word_start_ = true;
        } else if (c == '(' && top() == State::kParen) {
          ++levels_.back().parens;
          word_start_ = true;
        } else if (c == ')' && top() == State::kParen) {
          if (levels_.back().parens == 0)
            pop();
          else
            --levels_.back().parens;
        } else if (is_word_break(c)) {
          word_start_ = true;
        }
        break;
      case State::kSingle:
        if (c == '\'') pop();
        break;
      case State::kDouble:
        if (escaped_)
          escaped_ = false;
        else if (c == '\\')
          escaped_ = true;
        else if (c == '"')
          pop();
        else if (c == '`')
          push(State::kBackquote);
        else if (c == '$')
          dollar_ = true;
        else if (c == '(' && dollar) {
          push(State::kParen);
          word_start_ = true;
        }
        break;
    }
  }

  std::string text_;
  std::vector<Level> levels_{{State::kNone, 0}};
  const bool sh_;
  bool escaped_ = false;
  bool comment_ = false;
  bool raw_escaped_ = false;  // a backslash seen by the backquote scan
  bool dollar_ = false;
  bool word_start_ = true;
  int backquotes_ = 0;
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

gchar* dravik_vfs_exec_build_line(const gchar* line, guint flags, DravikVfsExecFieldFunc field, gpointer user_data,
                                  GError** error) {
  kal_return_val_if_fail(line != NULL, NULL);
  kal_return_val_if_fail(field != NULL, NULL);
  kal_return_val_if_fail(error == NULL || *error == NULL, NULL);

  const bool expand = (flags & DRAVIK_VFS_EXEC_EXPAND_ENVIRONMENT) != 0;
  ShellText text((flags & DRAVIK_VFS_EXEC_SHELL_CONTEXTS) != 0);
  for (const gchar* p = line; *p != '\0'; ++p) {
    if (*p == '%' && p[1] != '\0') {
      ++p;
      if (*p == '%') {
        text.literal('%');
        continue;
      }
      GString* expansion = g_string_new(nullptr);
      if (!field(*p, expansion, user_data, error)) {
        g_string_free(expansion, TRUE);
        return nullptr;
      }
      text.quoted(std::string(expansion->str, expansion->len));
      g_string_free(expansion, TRUE);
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
  return g_strdup(text.str().c_str());
}

void dravik_vfs_exec_append_quoted(GString* out, const gchar* value) {
  kal_return_if_fail(out != NULL);
  kal_return_if_fail(value != NULL);
  if (out->len > 0) g_string_append_c(out, ' ');
  kal::GChars quoted(g_shell_quote(value));
  g_string_append(out, quoted.get());
}

namespace {

struct DesktopFields {
  GList* path_list;
  const gchar* icon;
  const gchar* name;
  const gchar* desktop_file;
};

gboolean desktop_field(gchar code, GString* out, gpointer user_data, GError** error) {
  auto* fields = static_cast<DesktopFields*>(user_data);
  std::string expansion;
  if (!expand_field_code(code, fields->path_list, fields->icon, fields->name, fields->desktop_file, &expansion,
                         error))
    return FALSE;
  g_string_append_len(out, expansion.data(), gssize(expansion.size()));
  return TRUE;
}

}  // namespace

gboolean dravik_vfs_exec_parse(const gchar* exec, gboolean expand, GList* path_list, const gchar* icon,
                               const gchar* name, const gchar* desktop_file, gboolean terminal, gint* argc,
                               gchar*** argv, GError** error) {
  kal_return_val_if_fail(exec != NULL, FALSE);
  kal_return_val_if_fail(argv != NULL, FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);

  DesktopFields fields{path_list, icon, name, desktop_file};
  kal::GChars line(dravik_vfs_exec_build_line(exec, expand ? DRAVIK_VFS_EXEC_EXPAND_ENVIRONMENT : 0, desktop_field,
                                              &fields, error));
  if (!line) return FALSE;

  std::string text;
  if (terminal) {
    gchar* program = nullptr;
    gchar* option = nullptr;
    if (!dravik_vfs_terminal_emulator_argv(&program, &option)) {
      // Without a terminal such a program would write its screen into our
      // own output and wait for input it never gets: say so instead.
      kal::GChars words(g_strstrip(g_strdup(line.get())));
      g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_NOENT,
                  _("No terminal emulator was found to run \"%s\" in (looked for x-terminal-emulator, xterm, urxvt, "
                    "gnome-terminal, konsole, lxterminal, rxvt and others)"),
                  name != nullptr ? name : words.get());
      return FALSE;
    }
    // Quoted, so a terminal in a folder with blanks and an option with
    // blanks stay one word each.
    text = shell_quote(program) + " " + shell_quote(option) + " ";
    g_free(program);
    g_free(option);
  }
  text += line.get();
  return g_shell_parse_argv(text.c_str(), argc, argv, error);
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
