/*
 * Chooses a program for a URI or a file, builds its argument vector and starts it. A URI's scheme
 * leads to a configured or well-known program, whose command comes from a template or is simply
 * the program and the URI; programs that run in text mode get a terminal put in front. Local files
 * take another road, through their MIME type's default application. The vector is built apart from
 * the launch, so it can be inspected without starting anything. Nothing is kept between calls: the
 * tables are constant and the configuration is opened anew for each lookup.
 */
#include "vfs/apps/dravik-vfs-protocol-handlers.h"
#include "vfs/apps/dravik-vfs-protocol-handlers-private.h"

#include <glib/gi18n-lib.h>
#include <string.h>

#include <string>
#include <vector>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/velk-rc.h"
#include "vfs/apps/dravik-vfs-exec.h"
#include "vfs/apps/dravik-vfs-mime-application.h"
#include "vfs/mime/dravik-vfs-mime-database.h"
#include "vfs/paths/dravik-vfs-path.h"

namespace {

// The desktop environment's own terminal.
constexpr const char kOwnTerminal[] = "velk4-terminal";

// The order is the preference: the first name found in PATH wins. The closing nullptr ends the
// loops over this list, so new names go before it.
const char* const kBrowsers[] = {
    "sensible-browser", "firefox", "iceweasel", "mozilla", "seamonkey", "epiphany", "chromium",
    "konqueror",        "galeon",  "chrome",    "opera",   "netscape",  "safari",   "dillo",
    "midori",           "encompass", "links",   "lynx",    "w3m",       nullptr,
};

const char* const kTerminals[] = {
    "x-terminal-emulator", "xterm", "urxvt", "gnome-terminal", "konsole", "lxterminal", "rxvt", kOwnTerminal,
    "Eterm",               "aterm", nullptr,
};

// A table line: the program's base name and the command text that belongs to it.
struct Row {
  const char* program;
  const char* value;
};

// Templates are split at blanks, so each blank starts a new argument. "%s" is the mail address,
// "%a" the attachments as URIs, "%l" a local file name. When no mail reader is configured, the row
// order is also the search order.
const Row kMailTable[] = {
    {"claws-mail", "claws-mail --compose %s?attach=%a"},
    {"sylpheed", "sylpheed --attach %l --compose %s"},
    {"balsa", "balsa --attach %l --compose %s"},
    {"thunderbird", "thunderbird -compose to=%s,attachment=%a"},
    {"kmail", "kmail --attach %a --composer %s"},
    {"seamonkey", "seamonkey -compose to=%s,attachment=%a"},
    {"mozilla", "mozilla -compose to=%s,attachment=%a"},
    // mutt takes every word after "-a" for a file to attach up to a "--":
    // without it the address of a link would name a file to mail out.
    {"mutt", "mutt -a %l -- %s"},
    {nullptr, nullptr},
};

// Terminals that do not take the "-e" option assumed for all others. The text after the first
// blank is the option that precedes the command. Names are compared with case, hence the two
// spellings of one terminal.
const Row kTerminalTable[] = {
    {kOwnTerminal, "velk4-terminal -x"},
    {"gnome-terminal", "gnome-terminal -x"},
    {"eterm", "Eterm --exec"},
    {"Eterm", "Eterm --exec"},
    {nullptr, nullptr},
};

const char* const kTextModePrograms[] = {"mutt", "w3m", "lynx", "links", nullptr};

bool in_list(const char* const* list, const gchar* name) {
  for (; *list != nullptr; ++list)
    if (strcmp(*list, name) == 0) return true;
  return false;
}

std::string base_name(const gchar* program) {
  kal::GChars base(g_path_get_basename(program));
  return base.get();
}

// Returns a new copy of the bare name, not the path that was found, so the result can still be
// matched against the tables.
gchar* first_found(const char* const* list) {
  for (; *list != nullptr; ++list) {
    kal::GChars found(g_find_program_in_path(*list));
    if (found) return g_strdup(*list);
  }
  return nullptr;
}

// Characters that would end a URI's value or start another field of a
// mailto query, escaped in attachment URIs so a file name stays one value.
std::string escape_query_value(const gchar* uri) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(uri); *p != '\0'; ++p) {
    // "%" is not in the set, so escapes already in the URI are not escaped twice. A comma, 0x2C,
    // becomes "%2C": the high four bits pick '2' and the low four, 12, pick 'C'. The single quote
    // must stay in the set, since several attachments may later be wrapped in quotes.
    if (strchr("&=,;?#+ \"'<>", *p) != nullptr || *p < 0x20 || *p >= 0x7f) {
      out += '%';
      out += kHex[*p >> 4];
      out += kHex[*p & 15];
    } else {
      out += char(*p);
    }
  }
  return out;
}

// An address that could be taken for an option or that lists several
// recipients is refused, raw and decoded.
bool acceptable_address(const std::string& address) {
  auto check = [](const char* a) {
    if (a[0] == '-') return false;
    // Bytes from 0x80 up pass, so UTF-8 addresses are accepted, and so is an empty address, which
    // a new mail to nobody relies on.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(a); *p != '\0'; ++p)
      if (*p == ',' || *p < 0x20 || *p == 0x7f) return false;
    return true;
  };
  if (!check(address.c_str())) return false;
  // "%2Dx" looks harmless raw but decodes to "-x", and "a%2Cb" to two recipients. A malformed
  // escape or an escaped NUL gives NULL here, which refuses the address as well.
  kal::GChars decoded(g_uri_unescape_string(address.c_str(), nullptr));
  return decoded && check(decoded.get());
}

// Field names are percent-encoded like their values: "%61ttach" is an
// "attach" field to the mail program. One that does not decode is dropped
// too.
bool asks_for_attachment(const gchar* field) {
  const gchar* equals = strchr(field, '=');
  std::string name = equals != nullptr ? std::string(field, size_t(equals - field)) : std::string(field);
  kal::GChars decoded(g_uri_unescape_string(name.c_str(), nullptr));
  if (!decoded) return true;
  const gchar* p = decoded.get();
  while (g_ascii_isspace(*p)) ++p;
  // Only the first six letters count, in either case, so "attach", "Attachment" and " attach" all
  // match.
  return g_ascii_strncasecmp(p, "attach", 6) == 0;
}

// A mailto URI without any "attach" of its query.
std::string without_attachments(const gchar* uri) {
  const gchar* query = strchr(uri, '?');
  if (query == nullptr) return uri;
  // The query is rebuilt field by field: "mailto:a?attach=f&subject=x" becomes
  // "mailto:a?subject=x". The "?" is written only with the first field that is kept, so a query
  // that loses all its fields leaves no "?" behind; the code that appends attachments looks for
  // that.
  std::string out(uri, size_t(query - uri));
  kal::GStrv fields(g_strsplit(query + 1, "&", -1));
  char separator = '?';
  for (gchar** f = fields.get(); *f != nullptr; ++f) {
    if (**f == '\0' || asks_for_attachment(*f)) continue;
    out += separator;
    out += *f;
    separator = '&';
  }
  return out;
}

// One template word with "%s", "%a" and "%l" replaced; other "%" stay.
std::string fill_word(const std::string& word, const std::string& address, const std::string& attachment,
                      const std::string& local) {
  std::string out;
  for (size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '%' && i + 1 < word.size()) {
      char c = word[i + 1];
      if (c == 's' || c == 'a' || c == 'l') {
        // The inserted text is not scanned again, so a "%a" inside an address stays as it is.
        out += c == 's' ? address : c == 'a' ? attachment : local;
        ++i;
        continue;
      }
    }
    out += word[i];
  }
  return out;
}

std::string local_form(const std::string& attachment) {
  kal::GChars local(g_filename_from_uri(attachment.c_str(), nullptr, nullptr));
  if (local) return local.get();
  if (attachment.rfind("file:///", 0) == 0) return attachment.substr(7);
  return attachment;
}

void set_not_found(GError** error, const gchar* program) {
  g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_NOENT, _("Failed to find \"%s\""), program);
}

}  // namespace

// Looks for an entry of the protocol itself, then of its category, then for an installed program
// of that category. The caller frees the result. A configured value is returned without checking
// that the program exists.
gchar* dravik_vfs_get_default_protocol_handler(const gchar* protocol) {
  kal_return_val_if_fail(protocol != NULL, NULL);

  const gchar* category = protocol;
  if (strcmp(protocol, "http") == 0 || strcmp(protocol, "ftp") == 0 || strcmp(protocol, "gopher") == 0)
    category = "WebBrowser";
  else if (strcmp(protocol, "mailto") == 0)
    category = "MailReader";

  VelkRc* rc = velk_rc_config_open(VELK_RESOURCE_CONFIG, "velk4/helpers.rc", TRUE);
  if (rc != nullptr) {
    const gchar* value = velk_rc_read_entry_untranslated(rc, protocol, nullptr);
    // An empty entry counts as a missing one, so it falls through to the category and then to the
    // search in PATH.
    if (value == nullptr || *value == '\0') value = velk_rc_read_entry_untranslated(rc, category, nullptr);
    // Copied before the configuration is closed, since the value read from it is not ours.
    gchar* answer = (value != nullptr && *value != '\0') ? g_strdup(value) : nullptr;
    velk_rc_close(rc);
    if (answer != nullptr) return answer;
  }

  if (strcmp(category, "WebBrowser") == 0) return first_found(kBrowsers);
  if (strcmp(category, "TerminalEmulator") == 0) return first_found(kTerminals);
  if (strcmp(category, "MailReader") == 0) {
    for (const Row* row = kMailTable; row->program != nullptr; ++row) {
      kal::GChars found(g_find_program_in_path(row->program));
      if (found) return g_strdup(row->program);
    }
  }
  return nullptr;
}

// Compares base names, so "/usr/bin/mutt" finds the "mutt" row. The result points into a constant
// table and must not be freed; NULL means the program has no special form.
const gchar* dravik_vfs_protocol_handler_option(const gchar* program, const gchar* category) {
  kal_return_val_if_fail(program != NULL, NULL);
  bool mail = category != nullptr && (strcmp(category, "mailto") == 0 || strcmp(category, "MailReader") == 0);
  std::string base = base_name(program);
  for (const Row* row = mail ? kMailTable : kTerminalTable; row->program != nullptr; ++row)
    if (base == row->program) return row->value;
  return nullptr;
}

gchar* dravik_vfs_find_protocol_program(const gchar* name) {
  kal_return_val_if_fail(name != NULL, NULL);
  gchar* found = g_find_program_in_path(name);
  if (found != nullptr) return found;
  // A name such as "epiphany-browser" that is not installed is tried once more as "epiphany". Only
  // the first matching suffix is tried.
  for (const char* suffix : {"-browser", "-mailer", "-navigator"}) {
    if (!g_str_has_suffix(name, suffix)) continue;
    const gchar* at = strstr(name, suffix);
    kal::GChars shorter(g_strndup(name, gsize(at - name)));
    return g_find_program_in_path(shorter.get());
  }
  return nullptr;
}

// Both results are new strings for the caller to free, and either pointer may be NULL. On FALSE
// neither is written, so callers set theirs to NULL first.
gboolean dravik_vfs_terminal_emulator_argv(gchar** program, gchar** option) {
  kal::GChars preferred(dravik_vfs_get_default_protocol_handler("TerminalEmulator"));
  if (!preferred) return FALSE;
  const gchar* row = dravik_vfs_protocol_handler_option(preferred.get(), "TerminalEmulator");
  // A terminal without a row gets "-e": "xterm" becomes "xterm -e", split below into "xterm" and
  // "-e".
  std::string line = row != nullptr ? row : std::string(preferred.get()) + " -e";
  size_t blank = line.find(' ');
  std::string name = line.substr(0, blank);
  std::string opt = blank == std::string::npos ? "" : line.substr(blank + 1);
  gchar* full = g_find_program_in_path(name.c_str());
  if (full == nullptr) return FALSE;
  if (program != nullptr)
    *program = full;
  else
    g_free(full);
  if (option != nullptr) *option = g_strdup(opt.c_str());
  return TRUE;
}

gchar* dravik_vfs_terminal_emulator_prefix(void) {
  gchar* program = nullptr;
  gchar* option = nullptr;
  if (!dravik_vfs_terminal_emulator_argv(&program, &option)) return nullptr;
  // The trailing blank lets a command be appended directly, as in "/usr/bin/xterm -e ".
  gchar* prefix = g_strconcat(program, " ", option, " ", nullptr);
  g_free(program);
  g_free(option);
  return prefix;
}

gchar** _dravik_vfs_protocol_handler_argv(const gchar* handler, const gchar* uri,
                                          const gchar* const* attachment_uris, gchar** working_directory,
                                          GError** error) {
  kal_return_val_if_fail(handler != NULL, NULL);
  kal_return_val_if_fail(uri != NULL, NULL);
  // Cleared before any check that sets an error, so a caller can release it whatever the outcome.
  if (working_directory != nullptr) *working_directory = nullptr;

  // Nothing handed to a program as its argument may read as an option.
  if (uri[0] == '-') {
    g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, _("Invalid URI \"%s\""), uri);
    return nullptr;
  }

  std::vector<std::string> args;
  std::string base = base_name(handler);
  // These programs need a terminal to draw in, so the vector starts with the terminal and its
  // execute option, and the program itself moves to the third place.
  if (in_list(kTextModePrograms, base.c_str())) {
    gchar* terminal = nullptr;
    gchar* option = nullptr;
    if (!dravik_vfs_terminal_emulator_argv(&terminal, &option)) {
      g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_NOENT, _("No terminal emulator found"));
      return nullptr;
    }
    args.push_back(terminal);
    args.push_back(option);
    g_free(terminal);
    g_free(option);
  }

  std::string program_path;
  bool mailto = g_ascii_strncasecmp(uri, "mailto:", 7) == 0;
  // Templates serve mail only: a mail program given another kind of URI takes the plain branch
  // below, with the URI as its last argument.
  const gchar* compose = mailto ? dravik_vfs_protocol_handler_option(handler, "mailto") : nullptr;
  std::vector<std::string> attachments;
  for (const gchar* const* a = attachment_uris; a != nullptr && *a != nullptr; ++a)
    attachments.push_back(escape_query_value(*a));

  std::string address;
  if (mailto) {
    const gchar* start = uri + 7;
    const gchar* query = strchr(start, '?');
    address.assign(start, query != nullptr ? size_t(query - start) : strlen(start));
    if (!acceptable_address(address)) {
      g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, _("Invalid mail address \"%s\""), address.c_str());
      return nullptr;
    }
  }

  if (compose != nullptr) {
    // Split before the placeholders are filled, so a blank in a file name or an address cannot
    // create another argument. Templates use only the address and our attachments, not the URI's
    // query.
    kal::GStrv words(g_strsplit(compose, " ", 14));
    guint n_words = g_strv_length(words.get());
    std::string joined_urls;
    for (size_t i = 0; i < attachments.size(); ++i) {
      // One value holding all attachments: claws-mail takes repeated
      // "attach=" fields, the others a comma-separated list.
      if (i > 0) joined_urls += (strstr(compose, "attach=%a") != nullptr) ? "&attach=" : ",";
      joined_urls += attachments[i];
    }
    // The "-compose" programs split their argument at every ",": a list
    // of several files goes inside single quotes (the URIs hold none).
    if (attachments.size() > 1 && strstr(compose, "attachment=%a") != nullptr) joined_urls = "'" + joined_urls + "'";
    // The program's place in the vector: 0, or 2 behind a terminal. The template's bare name goes
    // there first and is replaced by its full path after the loop.
    size_t program_index = args.size();
    for (guint w = 0; w < n_words; ++w) {
      std::string word = words.get()[w];
      bool lone = word == "%a" || word == "%l";
      if (lone && attachments.size() > 1 && !args.empty() && w > 0 && words.get()[w - 1][0] == '-') {
        // "--attach %l": the option once per file.
        std::string option = args.back();
        // The option was already added on the previous round, so it is taken back and repeated:
        // with files /a and /b, "--attach %l" becomes "--attach /a --attach /b".
        args.pop_back();
        for (const std::string& a : attachments) {
          args.push_back(option);
          args.push_back(word == "%a" ? a : local_form(a));
        }
        continue;
      }
      std::string first = attachments.empty() ? "" : attachments[0];
      std::string all = attachments.empty() ? "" : joined_urls;
      args.push_back(fill_word(word, address, lone ? first : all, attachments.empty() ? "" : local_form(first)));
    }
    kal::GChars full(dravik_vfs_find_protocol_program(args[program_index].c_str()));
    if (!full) {
      set_not_found(error, args[program_index].c_str());
      return nullptr;
    }
    args[program_index] = full.get();
    program_path = full.get();
  } else {
    kal::GChars full(dravik_vfs_find_protocol_program(handler));
    if (!full) {
      set_not_found(error, handler);
      return nullptr;
    }
    program_path = full.get();
    args.push_back(program_path);
    if (mailto) {
      // Only our own attachments travel; one a file or link asks for would
      // mail out a file the user never chose.
      std::string clean = without_attachments(uri);
      // The first attachment opens a query if none is left and the others extend it: "mailto:"
      // with A and B becomes "mailto:?attach=A&attach=B".
      for (size_t i = 0; i < attachments.size(); ++i) {
        clean += (clean.find('?') == std::string::npos) ? '?' : '&';
        clean += "attach=" + attachments[i];
      }
      args.push_back(clean);
    } else {
      args.push_back(uri);
    }
  }

  // A program in its own folder, such as /opt/app/app, starts in /opt/app; for one in a "bin"
  // folder the directory stays NULL. The folder is the handler's, not the terminal's.
  if (working_directory != nullptr) {
    kal::GChars folder(g_path_get_dirname(program_path.c_str()));
    kal::GChars folder_name(g_path_get_basename(folder.get()));
    if (strcmp(folder_name.get(), "bin") != 0) *working_directory = g_strdup(folder.get());
  }

  // One zeroed slot more than there are arguments gives the closing NULL. The strings are copies,
  // because the vector they come from ends with this call.
  gchar** argv = g_new0(gchar*, args.size() + 1);
  for (size_t i = 0; i < args.size(); ++i) argv[i] = g_strdup(args[i].c_str());
  return argv;
}

namespace {

gboolean run_handler(GdkScreen* screen, const gchar* handler, const gchar* uri, const gchar* const* attachments,
                     GError** error) {
  gchar* working_directory = nullptr;
  kal::GStrv argv(_dravik_vfs_protocol_handler_argv(handler, uri, attachments, &working_directory, error));
  // Takes ownership before the check below, so the directory is freed on both paths.
  kal::GChars wd(working_directory);
  if (!argv) return FALSE;
  return dravik_vfs_exec_on_screen(screen, wd.get(), argv.get(), nullptr, GSpawnFlags(0), FALSE, nullptr, error);
}

}  // namespace

gboolean dravik_vfs_run_protocol_handler(GdkScreen* screen, const gchar* handler, const gchar* uri) {
  kal_return_val_if_fail(handler != NULL, FALSE);
  kal_return_val_if_fail(uri != NULL, FALSE);
  // Errors are not passed on here; the caller learns only TRUE or FALSE.
  return run_handler(screen, handler, uri, nullptr, nullptr);
}

gboolean dravik_vfs_compose_mail(GdkScreen* screen, const gchar* const* attachment_uris, GError** error) {
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);
  kal::GChars handler(dravik_vfs_get_default_protocol_handler("mailto"));
  if (!handler) {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_NOENT, _("No mail reader found"));
    return FALSE;
  }
  // The bare "mailto:" has an empty address, which the address check lets through.
  return run_handler(screen, handler.get(), "mailto:", attachment_uris, error);
}

// The answer has three values, and "no application" is 2, not zero: a plain truth test takes it
// for success. No error is set in that case.
gint dravik_vfs_mime_handler_default_exec(const gchar* path_or_uri, const DravikVfsInfo* info, GdkScreen* screen,
                                          GError** error) {
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);
  kal_return_val_if_fail(NULL == screen || GDK_IS_SCREEN (screen), FALSE);
  kal_return_val_if_fail(path_or_uri != NULL, FALSE);
  if (screen == nullptr) screen = gdk_screen_get_default();

  auto path = kal::adopt(dravik_vfs_path_new(path_or_uri, error));
  if (!path) return FALSE;
  // Declared outside the block because info may point into it until the function returns.
  kal::Ref<DravikVfsInfo> own;
  if (info == nullptr) {
    own = kal::adopt(dravik_vfs_info_new_for_path(path.get(), error));
    if (!own) return FALSE;
    info = own.get();
  }

  // Executable files are run, not opened, so this test must come before the MIME lookup.
  if ((info->flags & DRAVIK_VFS_FILE_FLAGS_EXECUTABLE) != 0)
    return dravik_vfs_info_execute(info, screen, nullptr, nullptr, error);

  DravikVfsMimeDatabase* database = dravik_vfs_mime_database_get_default();
  DravikVfsMimeApplication* application = dravik_vfs_mime_database_get_default_application(database, info->mime_info);
  g_object_unref(database);
  if (application == nullptr) return DRAVIK_VFS_DEFAULT_EXEC_NO_APPLICATION;
  // A one-element list on the stack; it must not be freed, and the path in it belongs to the
  // holder above.
  GList one = {path.get(), nullptr, nullptr};
  gboolean result = dravik_vfs_mime_handler_exec(DRAVIK_VFS_MIME_HANDLER(application), screen, &one, error);
  g_object_unref(application);
  return result;
}

gint dravik_vfs_mime_open_URI_as(const gchar* uri, GdkScreen* screen, const gchar* scheme) {
  kal_return_val_if_fail(uri != NULL, FALSE);
  std::string own_scheme;
  if (scheme == nullptr) {
    const gchar* colon = strchr(uri, ':');
    const gchar* slash = strchr(uri, '/');
    if (colon != nullptr && (slash == nullptr || slash > colon))
      own_scheme.assign(uri, size_t(colon - uri));
    else
      own_scheme = "file";
    scheme = own_scheme.c_str();
  }
  // May also return DRAVIK_VFS_DEFAULT_EXEC_NO_APPLICATION, so callers of this function can see
  // that value too.
  if (strcmp(scheme, "file") == 0) return dravik_vfs_mime_handler_default_exec(uri, nullptr, screen, nullptr);

  kal::GChars handler(dravik_vfs_get_default_protocol_handler(scheme));
  if (!handler) return FALSE;
  return dravik_vfs_run_protocol_handler(screen, handler.get(), uri);
}

gint dravik_vfs_mime_open_URI(const gchar* uri, GdkScreen* screen) {
  return dravik_vfs_mime_open_URI_as(uri, screen, nullptr);
}
