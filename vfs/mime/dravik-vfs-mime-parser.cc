// The localized comment of a shared MIME database type file. Only the
// <comment> children of <mime-type> count; the one whose xml:lang fits the
// message locale best wins, an unmarked one only while no marked one fits.
#include "vfs/mime/dravik-vfs-mime-parser.h"

#include <locale.h>
#include <string.h>

#include <vector>

#include "vfs/mime/dravik-vfs-mime-resources-private.h"

namespace {

// Picks one comment out of a type file in a single GMarkup pass. The load function keeps a
// ParserState on its own stack, passes it to the handlers as user data and returns the text they
// gathered. The start handler pushes a state for each element it accepts and decides whether a
// comment is worth keeping, the text handler appends while that holds, and the end handler pops.
// The stack must hold kRoot before parsing starts, as the handlers read its top unchecked.
enum ElementState {
  kRoot = 0,
  kMimeType = 1,
  kComment = 2,
  kOther = 3,
};

// A best_score of 0 means that no marked comment has fitted yet. The text outlives the comment it
// came from and is emptied only when a preferred one starts; locale is borrowed from setlocale and
// not freed here.
struct ParserState {
  std::vector<int> stack;
  guint best_score = 0;
  bool collecting = false;
  GString* text = nullptr;
  const gchar* locale = nullptr;
};

void start_element_handler(GMarkupParseContext*, const gchar* element_name, const gchar** attribute_names,
                           const gchar** attribute_values, gpointer user_data, GError** error) {
  auto* state = static_cast<ParserState*>(user_data);
  switch (state->stack.back()) {
    case kRoot:
      if (strcmp(element_name, "mime-type") != 0) {
        g_set_error(error, G_MARKUP_ERROR, G_MARKUP_ERROR_UNKNOWN_ELEMENT, "Unknown element <%s>", element_name);
        return;
      }
      state->stack.push_back(kMimeType);
      break;

    case kMimeType:
      if (strcmp(element_name, "comment") == 0) {
        const gchar* lang = nullptr;
        for (int n = 0; attribute_names[n] != nullptr; ++n) {
          if (strcmp(attribute_names[n], "xml:lang") == 0) {
            lang = attribute_values[n];
            break;
          }
        }
        if (lang != nullptr) {
          guint score = state->locale ? guint(_dravik_vfs_mime_locale_match(state->locale, lang)) : 0;
          // Strictly greater, so the earlier of two equal scores stays. With the locale
          // "de_DE.UTF-8", "de" scores 1 and is taken, a later "de_DE" scores 2 and replaces it,
          // and "fr" scores 0 and is passed over.
          if (score > state->best_score) {
            state->best_score = score;
            state->collecting = true;
            g_string_truncate(state->text, 0);
          } else {
            state->collecting = false;
          }
        } else {
          // Of several unmarked comments the last one stands, since each empties the text first.
          state->collecting = (state->best_score == 0);
          if (state->collecting) g_string_truncate(state->text, 0);
        }
        state->stack.push_back(kComment);
      } else {
        state->stack.push_back(kOther);
      }
      break;

    default:
      // Elements inside a comment or an unknown element land here, so a comment nested in either
      // is not considered.
      state->stack.push_back(kOther);
      break;
  }
}

void end_element_handler(GMarkupParseContext*, const gchar* element_name, gpointer user_data, GError** error) {
  auto* state = static_cast<ParserState*>(user_data);
  switch (state->stack.back()) {
    case kRoot:
      g_set_error(error, G_MARKUP_ERROR, G_MARKUP_ERROR_INVALID_CONTENT,
                  "End element handler called while in root context");
      return;
    case kMimeType:
      if (strcmp(element_name, "mime-type") != 0) {
        g_set_error(error, G_MARKUP_ERROR, G_MARKUP_ERROR_UNKNOWN_ELEMENT, "Unknown closing element <%s>",
                    element_name);
        return;
      }
      break;
    case kComment:
      if (strcmp(element_name, "comment") != 0) {
        g_set_error(error, G_MARKUP_ERROR, G_MARKUP_ERROR_UNKNOWN_ELEMENT, "Unknown closing element <%s>",
                    element_name);
        return;
      }
      break;
    default:
      break;
  }
  state->stack.pop_back();
}

void text_handler(GMarkupParseContext*, const gchar* text, gsize text_len, gpointer user_data, GError**) {
  auto* state = static_cast<ParserState*>(user_data);
  // GMarkup may deliver one text in pieces that are not NUL-terminated, hence the append by
  // length.
  if (state->stack.back() == kComment && state->collecting) g_string_append_len(state->text, text, text_len);
}

const GMarkupParser kParser = {
    start_element_handler, end_element_handler, text_handler, nullptr, nullptr,
};

}  // namespace

gchar* dravik_vfs_mime_parser_load_comment(const gchar* filename, GError** error) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(filename, &contents, &length, error)) return nullptr;

  ParserState state;
  state.stack.reserve(20);
  state.stack.push_back(kRoot);
  state.text = g_string_new(nullptr);
  state.locale = setlocale(LC_MESSAGES, nullptr);

  GMarkupParseContext* context = g_markup_parse_context_new(&kParser, GMarkupParseFlags(0), &state, nullptr);
  // The end check runs only after a successful parse, so error is set at most once.
  bool ok = g_markup_parse_context_parse(context, contents, gssize(length), error) &&
            g_markup_parse_context_end_parse(context, error);
  g_markup_parse_context_free(context);
  g_free(contents);

  // On success only the GString shell is freed and the caller owns the characters (g_free); on
  // failure both go and the result is NULL.
  return g_string_free(state.text, !ok);
}
