/*
 * Replaces text in a name, either as a plain search over all matches or as a POSIX extended
 * regular expression that replaces the first match only. The setters keep the pattern, the flags
 * and the compiled expression in step: compile() runs after a change to any setting the expression
 * depends on, and only then is the change announced. process() picks the search by the regexp flag
 * and never compiles anything itself. An expression that fails to compile leaves no compiled form,
 * so names stay unchanged while the pattern entry turns red and its tooltip carries the error.
 */
#include "extensions/sbr/dravik-sbr-replace-renamer.h"

#include <glib/gi18n-lib.h>

#include <cstring>

#include "config/kal-check.h"
#include "extensions/sbr/dravik-sbr-private.h"
#include "widgets/ruk-binding.h"
#include "widgets/ruk-gtk-extensions.h"

DRAVIK_DEFINE_DYNAMIC_TYPE(DravikSbrReplaceRenamer, dravik_sbr_replace_renamer, DRAVIKX_TYPE_RENAMER, GTypeFlags(0))

namespace {

enum { PROP_0, PROP_CASE_SENSITIVE, PROP_PATTERN, PROP_REPLACEMENT, PROP_REGEXP };

// Room for the whole match in record 0 and up to 29 groups after it.
constexpr gsize n_records = 30;

const gchar* search_tip() { return _("Enter the text to search for in the file names."); }

// regfree() releases what regcomp() allocated inside the structure, g_free() the structure itself.
// The null afterwards makes a second call harmless and tells regex_replace() that there is no
// expression.
void free_regex(DravikSbrReplaceRenamer* self) {
  if (self->regex == nullptr) return;
  regfree(self->regex);
  g_free(self->regex);
  self->regex = nullptr;
}

// A null error means the pattern is fine and brings back the usual tooltip. The entry is null
// while init is still binding it, so a compile() set off that early must change nothing here.
void set_entry_state(DravikSbrReplaceRenamer* self, const gchar* error) {
  if (self->pattern_entry == nullptr) return;
  dravik_sbr::paint_invalid(self->pattern_entry, error != nullptr);
  ruk_tooltips_set_tip(self->tooltips, self->pattern_entry, error != nullptr ? error : search_tip());
}

// In plain mode an older compiled expression may stay behind. process() does not look at it then,
// and switching regexp on compiles afresh.
void compile(DravikSbrReplaceRenamer* self) {
  if (!self->regexp) {
    set_entry_state(self, nullptr);
    return;
  }
  // The old expression goes first, so a failure below leaves self->regex null rather than pointing
  // at an outdated pattern.
  free_regex(self);
  auto* regex = g_new0(regex_t, 1);
  // Case folding is built into the compiled expression, which is why a change of case sensitivity
  // needs a new compile. REG_NOSUB is not set, because the replacement needs the match positions.
  const int flags = REG_EXTENDED | (self->case_sensitive ? 0 : REG_ICASE);
  const int error = regcomp(regex, self->pattern != nullptr ? self->pattern : "", flags);
  if (error == 0) {
    self->regex = regex;
    set_entry_state(self, nullptr);
    return;
  }
  // With no buffer, regerror() returns the size it needs, including the terminating zero.
  size_t size = regerror(error, regex, nullptr, 0);
  if (size == 0) size = 256;
  gchar* message = g_new0(gchar, size);
  regerror(error, regex, message, size);
  // Freed without regfree(), since a failed regcomp() leaves nothing valid to release, and only
  // after both regerror() calls, which take the structure.
  g_free(regex);
  // regerror() writes in the locale's encoding while GTK wants UTF-8. An empty message or a failed
  // conversion gives null, and the general text below takes its place.
  gchar* text = *message != '\0' ? g_locale_to_utf8(message, -1, nullptr, nullptr, nullptr) : nullptr;
  set_entry_state(self, text != nullptr ? text : _("Invalid regular expression"));
  g_free(text);
  g_free(message);
}

// Replaces every match from left to right without overlaps: "aa" to "b" turns "aaaaa" into "bba".
// Inserted text is not searched again. The pattern must not be empty, which process() ensures: an
// empty one would match without moving t forward and the loop would not end.
gchar* plain_replace(DravikSbrReplaceRenamer* self, const gchar* text) {
  const gchar* replacement = self->replacement != nullptr ? self->replacement : "";
  GString* result = g_string_new(nullptr);
  for (const gchar* t = text; *t != '\0';) {
    const gchar* p = self->pattern;
    const gchar* s = t;
    for (; *p != '\0' && *s != '\0'; p = g_utf8_next_char(p), s = g_utf8_next_char(s)) {
      const gunichar a = g_utf8_get_char(p), b = g_utf8_get_char(s);
      // Compares one character with one character, so letters whose uppercase form is longer are
      // not expanded: "ß" does not match "SS".
      if (a != b && (self->case_sensitive || g_unichar_toupper(a) != g_unichar_toupper(b))) break;
    }
    // Only a pattern read to its end is a match; if the name ran out first, *p still holds a
    // character.
    if (*p == '\0') {
      g_string_append(result, replacement);
      t = s;
    } else {
      const gchar* next = g_utf8_next_char(t);
      g_string_append_len(result, t, next - t);
      t = next;
    }
  }
  return g_string_free(result, FALSE);
}

// A group that took no part in the match has rm_so -1 and adds nothing. The offsets are bytes from
// the start of text, not characters.
void append_record(GString* out, const gchar* text, const regmatch_t& record) {
  if (record.rm_so >= 0 && record.rm_eo >= record.rm_so) g_string_append_len(out, text + record.rm_so,
                                                                               record.rm_eo - record.rm_so);
}

// The result is the text before the match, the expanded replacement and the text after it. With
// pattern "([a-z]+)-([0-9]+)" and replacement "$2_$1", "img-042.png" matches in bytes 0 to 7 and
// becomes "042_img.png".
gchar* regex_replace(DravikSbrReplaceRenamer* self, const gchar* text) {
  if (self->regex == nullptr) return g_strdup(text);
  regmatch_t records[n_records];
  if (regexec(self->regex, text, n_records, records, 0) != 0) return g_strdup(text);
  // regexec() sets unused records to -1, and the count ends at the first of them. Two matched
  // groups give a count of 3, so "\+" takes records[2].
  gsize count = 0;
  while (count < n_records && records[count].rm_so != -1) ++count;

  GString* result = g_string_new_len(text, records[0].rm_so);
  const gchar* replacement = self->replacement != nullptr ? self->replacement : "";
  for (const gchar* r = replacement; *r != '\0';) {
    const gchar* next = g_utf8_next_char(r);
    // A backslash or dollar sign starts a reference only if a character follows; as the last
    // character of the replacement it is copied as it stands.
    if ((*r == '\\' || *r == '$') && *next != '\0') {
      const gunichar c = g_utf8_get_char(next);
      if (c == '+') {
        // With a count of 1 there is only the whole match and no group to insert.
        if (count > 1) append_record(result, text, records[count - 1]);
      } else if (c == '&') {
        append_record(result, text, records[0]);
      } else if (c == '`') {
        // The backquote inserts what precedes the match; the apostrophe below inserts what follows
        // it.
        g_string_append_len(result, text, records[0].rm_so);
      } else if (c == '\'') {
        g_string_append(result, text + records[0].rm_eo);
      } else if (c >= '0' && c <= '9') {
        // Only one digit is read, so "$12" means group 1 followed by a literal "2". A number at or
        // above the count inserts nothing.
        if (gsize(c - '0') < count) append_record(result, text, records[c - '0']);
      } else if (c == gunichar(*r)) {
        // A doubled sign stands for itself: "$$" gives "$". Any other unknown pair is dropped
        // whole, both characters.
        g_string_append_c(result, *r);
      }
      // Skips the sign and the whole character after it, which may be several bytes long.
      r = g_utf8_next_char(next);
      continue;
    }
    g_string_append_len(result, r, next - r);
    r = next;
  }
  g_string_append(result, text + records[0].rm_eo);
  return g_string_free(result, FALSE);
}

gchar* process(DravikxRenamer* renamer, DravikxFileInfo*, const gchar* text, guint) {
  auto* self = DRAVIK_SBR_REPLACE_RENAMER(renamer);
  // No pattern means no change. This check also upholds the non-empty pattern that plain_replace()
  // depends on.
  if (self->pattern == nullptr || *self->pattern == '\0') return g_strdup(text);
  // A match in a locale that is not UTF-8 may split a character.
  return dravik_sbr::valid_or_unchanged(self->regexp ? regex_replace(self, text) : plain_replace(self, text), text);
}

void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* self = DRAVIK_SBR_REPLACE_RENAMER(object);
  switch (id) {
    case PROP_CASE_SENSITIVE: g_value_set_boolean(value, self->case_sensitive); break;
    case PROP_PATTERN: g_value_set_string(value, self->pattern); break;
    case PROP_REPLACEMENT: g_value_set_string(value, self->replacement); break;
    case PROP_REGEXP: g_value_set_boolean(value, self->regexp); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

// Uses the public setters, so that a change from a bound control also recompiles, announces and
// notifies.
void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* self = DRAVIK_SBR_REPLACE_RENAMER(object);
  switch (id) {
    case PROP_CASE_SENSITIVE: dravik_sbr_replace_renamer_set_case_sensitive(self, g_value_get_boolean(value)); break;
    case PROP_PATTERN: dravik_sbr_replace_renamer_set_pattern(self, g_value_get_string(value)); break;
    case PROP_REPLACEMENT: dravik_sbr_replace_renamer_set_replacement(self, g_value_get_string(value)); break;
    case PROP_REGEXP: dravik_sbr_replace_renamer_set_regexp(self, g_value_get_boolean(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

GtkWidget* left_label(const gchar* text, GtkWidget* control) { return dravik_sbr::mnemonic_label(text, control); }

}  // namespace

static void dravik_sbr_replace_renamer_class_init(DravikSbrReplaceRenamerClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->get_property = get_property;
  gobject_class->set_property = set_property;
  // Frees what the instance owns and chains up last, while the instance is still whole. The
  // pattern entry is not released here because it belongs to the widget tree.
  gobject_class->finalize = [](GObject* object) {
    auto* self = DRAVIK_SBR_REPLACE_RENAMER(object);
    ruk_tooltips_unref(self->tooltips);
    g_free(self->pattern);
    g_free(self->replacement);
    free_regex(self);
    G_OBJECT_CLASS(dravik_sbr_replace_renamer_parent_class)->finalize(object);
  };
  GTK_WIDGET_CLASS(klass)->realize = [](GtkWidget* widget) {
    // The parent realizes the widget first, since colours are applied only to realized controls.
    // Compiling again then marks a bad pattern that was set before the page was shown.
    GTK_WIDGET_CLASS(dravik_sbr_replace_renamer_parent_class)->realize(widget);
    compile(DRAVIK_SBR_REPLACE_RENAMER(widget));
  };
  DRAVIKX_RENAMER_CLASS(klass)->process = process;

  const auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(
      gobject_class, PROP_CASE_SENSITIVE,
      g_param_spec_boolean("case-sensitive", "case-sensitive", "case-sensitive", FALSE, flags));
  g_object_class_install_property(gobject_class, PROP_PATTERN,
                                  g_param_spec_string("pattern", "pattern", "pattern", nullptr, flags));
  g_object_class_install_property(gobject_class, PROP_REPLACEMENT,
                                  g_param_spec_string("replacement", "replacement", "replacement", nullptr, flags));
  g_object_class_install_property(gobject_class, PROP_REGEXP,
                                  g_param_spec_boolean("regexp", "regexp", "regexp", FALSE, flags));
}

static void dravik_sbr_replace_renamer_init(DravikSbrReplaceRenamer* self) {
  // Must be set before regexp can be switched on, because its setter turns every request into
  // FALSE while this is FALSE.
  self->regexp_supported = TRUE;
  // Takes over the floating reference; finalize gives it back.
  self->tooltips = ruk_tooltips_ref_sink(ruk_tooltips_new());

  GtkWidget* table = gtk_table_new(2, 3, FALSE);
  gtk_table_set_row_spacings(GTK_TABLE(table), 6);
  gtk_table_set_col_spacings(GTK_TABLE(table), 12);
  gtk_box_pack_start(GTK_BOX(self), table, FALSE, FALSE, 0);

  // The entries start empty, and so do the settings they are bound to.
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  ruk_mutual_binding_new(entry, "text", self, "pattern");
  ruk_tooltips_set_tip(self->tooltips, entry, search_tip());
  // Stored only after the binding and the first tooltip, so set_entry_state() ignores the entry
  // until it is ready.
  self->pattern_entry = entry;
  gtk_table_attach(GTK_TABLE(table), left_label(_("_Search For:"), entry), 0, 1, 0, 1, GTK_FILL, GTK_FILL, 0, 0);
  gtk_table_attach(GTK_TABLE(table), entry, 1, 2, 0, 1, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL, 0, 0);

  GtkWidget* check = gtk_check_button_new_with_mnemonic(_("POSIX extended regular _expression"));
  ruk_mutual_binding_new(self, "regexp", check, "active");
  ruk_tooltips_set_tip(self->tooltips, check,
                       _("If you enable this option, the pattern will be treated as a regular expression and "
                         "matched using POSIX extended regular expressions. Check documentation for details about "
                         "the regular expression syntax."));
  // The check button can be used only where regexp_supported holds, the same condition the setter
  // applies.
  gtk_widget_set_sensitive(check, self->regexp_supported);
  gtk_table_attach(GTK_TABLE(table), check, 2, 3, 0, 1, GTK_FILL, GTK_FILL, 0, 0);

  entry = gtk_entry_new();
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  ruk_mutual_binding_new(entry, "text", self, "replacement");
  ruk_tooltips_set_tip(self->tooltips, entry,
                       _("Enter the text that should be used as replacement for the pattern above."));
  gtk_table_attach(GTK_TABLE(table), left_label(_("Replace _With:"), entry), 0, 1, 1, 2, GTK_FILL, GTK_FILL, 0, 0);
  gtk_table_attach(GTK_TABLE(table), entry, 1, 2, 1, 2, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL, 0, 0);

  check = gtk_check_button_new_with_mnemonic(_("C_ase Sensitive Search"));
  ruk_mutual_binding_new(self, "case-sensitive", check, "active");
  ruk_tooltips_set_tip(self->tooltips, check,
                       _("If you enable this option, the pattern will be searched in a case-sensitive manner. The "
                         "default is to use a case-insensitive search."));
  gtk_table_attach(GTK_TABLE(table), check, 2, 3, 1, 2, GTK_FILL, GTK_FILL, 0, 0);
  gtk_widget_show_all(table);
}

DravikSbrReplaceRenamer* dravik_sbr_replace_renamer_new(void) {
  return DRAVIK_SBR_REPLACE_RENAMER(
      g_object_new(DRAVIK_SBR_TYPE_REPLACE_RENAMER, "name", _("Search & Replace"), nullptr));
}

gboolean dravik_sbr_replace_renamer_get_case_sensitive(DravikSbrReplaceRenamer* replace_renamer) {
  kal_return_val_if_fail(DRAVIK_SBR_IS_REPLACE_RENAMER(replace_renamer), FALSE);
  return replace_renamer->case_sensitive;
}

void dravik_sbr_replace_renamer_set_case_sensitive(DravikSbrReplaceRenamer* replace_renamer,
                                                   gboolean case_sensitive) {
  kal_return_if_fail(DRAVIK_SBR_IS_REPLACE_RENAMER(replace_renamer));
  // A gboolean is an int, so any non-zero value is brought to 1 first; otherwise 2 would count as
  // a change from 1.
  case_sensitive = !!case_sensitive;
  if (replace_renamer->case_sensitive == case_sensitive) return;
  replace_renamer->case_sensitive = case_sensitive;
  // Compiled before the change is announced, so names worked out in response already use the new
  // expression.
  compile(replace_renamer);
  dravikx_renamer_changed(DRAVIKX_RENAMER(replace_renamer));
  g_object_notify(G_OBJECT(replace_renamer), "case-sensitive");
}

// Returns the renamer's own string, valid until the pattern next changes; the caller must not free
// it.
const gchar* dravik_sbr_replace_renamer_get_pattern(DravikSbrReplaceRenamer* replace_renamer) {
  kal_return_val_if_fail(DRAVIK_SBR_IS_REPLACE_RENAMER(replace_renamer), nullptr);
  return replace_renamer->pattern;
}

void dravik_sbr_replace_renamer_set_pattern(DravikSbrReplaceRenamer* replace_renamer, const gchar* pattern) {
  kal_return_if_fail(DRAVIK_SBR_IS_REPLACE_RENAMER(replace_renamer));
  // Null is allowed and means no pattern. Anything else must be valid UTF-8, because
  // plain_replace() steps through the pattern character by character.
  kal_return_if_fail(pattern == NULL || g_utf8_validate(pattern, -1, NULL));
  if (!dravik_sbr::replace_string(&replace_renamer->pattern, pattern)) return;
  compile(replace_renamer);
  dravikx_renamer_changed(DRAVIKX_RENAMER(replace_renamer));
  g_object_notify(G_OBJECT(replace_renamer), "pattern");
}

gboolean dravik_sbr_replace_renamer_get_regexp(DravikSbrReplaceRenamer* replace_renamer) {
  kal_return_val_if_fail(DRAVIK_SBR_IS_REPLACE_RENAMER(replace_renamer), FALSE);
  return replace_renamer->regexp;
}

void dravik_sbr_replace_renamer_set_regexp(DravikSbrReplaceRenamer* replace_renamer, gboolean regexp) {
  kal_return_if_fail(DRAVIK_SBR_IS_REPLACE_RENAMER(replace_renamer));
  // The && also reduces the value to 0 or 1, so the comparison below is reliable.
  regexp = regexp && replace_renamer->regexp_supported;
  if (replace_renamer->regexp == regexp) return;
  replace_renamer->regexp = regexp;
  compile(replace_renamer);
  dravikx_renamer_changed(DRAVIKX_RENAMER(replace_renamer));
  g_object_notify(G_OBJECT(replace_renamer), "regexp");
}

const gchar* dravik_sbr_replace_renamer_get_replacement(DravikSbrReplaceRenamer* replace_renamer) {
  kal_return_val_if_fail(DRAVIK_SBR_IS_REPLACE_RENAMER(replace_renamer), nullptr);
  return replace_renamer->replacement;
}

// Needs no compile(), since the replacement is not part of the expression and is read anew for
// each name. Null works like an empty replacement, so matches are simply removed.
void dravik_sbr_replace_renamer_set_replacement(DravikSbrReplaceRenamer* replace_renamer, const gchar* replacement) {
  kal_return_if_fail(DRAVIK_SBR_IS_REPLACE_RENAMER(replace_renamer));
  kal_return_if_fail(replacement == NULL || g_utf8_validate(replacement, -1, NULL));
  if (!dravik_sbr::replace_string(&replace_renamer->replacement, replacement)) return;
  dravikx_renamer_changed(DRAVIKX_RENAMER(replace_renamer));
  g_object_notify(G_OBJECT(replace_renamer), "replacement");
}
