/*
 * Holds custom actions as the rows of a flat GtkTreeModel, loads and saves them as XML, finds the
 * actions that fit a selection of files, and turns an action's command into a shell call. Loading
 * drives a GMarkup parser that gathers one action at a time and, when the action closes, adds it
 * through the public append and update calls. Translations, the startup flag and unknown markup
 * travel beside the editable fields, so a save can write them back. The type must be registered
 * before a model is created, and a failed load leaves a note that makes the next save preserve the
 * unread file.
 */
#include "extensions/uca/dravik-uca-model.h"
#include "extensions/uca/dravik-uca-model-private.h"

#include <errno.h>
#include <fcntl.h>
#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <locale.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/kal-io.h"
#include "config/velk-resource.h"
#include "config/velk-utils.h"
#include "extensions-api/dravikx-file-info.h"
#include "vfs/apps/dravik-vfs-exec.h"
#include "vfs/mime/dravik-vfs-mime-database.h"
#include "vfs/mime/dravik-vfs-mime-info.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/paths/dravik-vfs-path.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-utils.h"

namespace {

// Relative to the configuration directories. The file that a lookup finds and the file that a save
// writes can be different ones, which is why the loader compares the two paths before it marks a
// file to be kept.
constexpr const char* kFileName = "Dravik/uca.xml";

// One "name" or "description" element as the file had it.
struct Text {
  // Tells an element without the attribute from one whose attribute is empty: both have an empty
  // lang, but a save writes the attribute back just for the second.
  bool localized = false;
  std::string lang;  // its "xml:lang"
  std::string text;
};

// What the file says of an action beyond the fields the dialog edits: kept
// through edits and written back by every save, so that a save loses
// nothing the reader took in.
struct Kept {
  // Every translation; the chosen one is the element whose text the row
  // shows (-1: none was chosen), and a save writes the row's text there.
  std::vector<Text> names, descriptions;
  // Indexes into the vectors above. They stay right because the vectors grow only at the end while
  // an action is read and are not changed afterwards.
  int chosen_name = -1, chosen_description = -1;
  bool startup_notify = false;
  // The elements inside the action that this program does not know, as
  // markup, in file order.
  std::string unknown;
};

// One row. The item owns its strings, and a null string stands for an empty field, because an
// update stores empty text as null.
struct Item {
  gchar* name = nullptr;
  gchar* description = nullptr;
  gchar* icon = nullptr;
  gchar* command = nullptr;
  // Null-terminated list of glob patterns, split at ";". A file needs to match just one of them.
  gchar** patterns = nullptr;
  // Bit set of DRAVIK_UCA_TYPE values. It is 0 in a freshly appended row, which therefore fits no
  // file until it is updated.
  guint types = 0;
  // Made on first request by stock_id_of and dropped by an update, so a changed icon gets
  // registered anew.
  gchar* stock_id = nullptr;
  // Derived from the command by an update, not stored in the file: true when the command has a
  // code that takes the whole selection.
  bool multiple_selection = false;
  // The icon did not load: not tried again until the row changes, so a
  // missing icon costs one look-up, not one per redraw.
  bool icon_failed = false;
  Kept kept;  // not cleared by an update
};

// Clears the fields an update replaces; what the file kept beyond them stays.
void item_clear(Item* item) {
  g_free(item->name);
  g_free(item->description);
  g_free(item->icon);
  g_free(item->command);
  g_strfreev(item->patterns);
  g_free(item->stock_id);
  // Moved out first, since assigning a fresh Item resets every member, this one included. That
  // assignment also nulls the pointers just freed and clears icon_failed, so a new icon is tried
  // again.
  Kept kept = std::move(item->kept);
  *item = Item();
  item->kept = std::move(kept);
}

// Takes a gpointer so that it can serve as the GDestroyNotify of the list in model_finalize. The
// Item comes from new, so it must go through delete, which also runs the destructors of the
// strings and vectors in Kept.
void item_free(gpointer data) {
  auto* item = static_cast<Item*>(data);
  item_clear(item);
  delete item;
}

}  // namespace

struct _DravikUcaModel {
  GObject parent_instance;
  GtkIconFactory* icon_factory;
  // Owned list of Item pointers in row order. An iterator's user_data is a node of this list, so
  // an iterator to one row survives the insertion or removal of others, but must not be used once
  // its own row is removed.
  GList* items;
  gint stamp;
  // The file a load could not read to its end: the next save keeps it under
  // this free name beside it before replacing it.
  gchar* keep_from;
  // The name told to the user in the load warning. The save looks for a free name again, so the
  // file may end up under another one if this has been taken in between.
  gchar* keep_as;
  // Elements among the actions that this program does not know, as markup:
  // written back after the actions.
  gchar* unknown;
};

struct _DravikUcaModelClass {
  GObjectClass parent_class;
};

namespace {

// Zero until the plugin registers the type. DRAVIK_TYPE_UCA_MODEL and the casts built on it read
// this value, so no model can be made before that.
GType uca_model_type = 0;
GObjectClass* uca_model_parent_class = nullptr;
// The shared model, held without a reference: a weak pointer sets this back to null when the last
// user lets go of it.
DravikUcaModel* default_model = nullptr;

Item* iter_item(GtkTreeIter* iter) {
  return static_cast<Item*>(static_cast<GList*>(iter->user_data)->data);
}

// Rejects null iterators, cleared ones and those of another model. The stamp is fixed for the life
// of the model, so this check does not notice that a row has been removed.
bool iter_valid(DravikUcaModel* model, GtkTreeIter* iter) {
  return iter != nullptr && iter->stamp == model->stamp && iter->user_data != nullptr;
}

void set_iter(DravikUcaModel* model, GtkTreeIter* iter, GList* node) {
  iter->stamp = model->stamp;
  iter->user_data = node;
  iter->user_data2 = nullptr;
  iter->user_data3 = nullptr;
}

// --- GtkTreeModel ---

GtkTreeModelFlags get_flags(GtkTreeModel*) {
  return GTK_TREE_MODEL_LIST_ONLY;
}

gint get_n_columns(GtkTreeModel*) {
  return DRAVIK_UCA_MODEL_N_COLUMNS;
}

// The types column is a number and the others are strings. get_value initialises its GValue from
// this answer, so a new column of another type has to be told apart here as well as there.
GType get_column_type(GtkTreeModel*, gint column) {
  return column == DRAVIK_UCA_MODEL_COLUMN_TYPES ? G_TYPE_UINT : G_TYPE_STRING;
}

gboolean get_iter(GtkTreeModel* tree_model, GtkTreeIter* iter, GtkTreePath* path) {
  auto* model = DRAVIK_UCA_MODEL(tree_model);
  if (gtk_tree_path_get_depth(path) < 1) return FALSE;
  // A negative index turns into a huge unsigned one, for which g_list_nth finds no node, so it
  // ends in FALSE like an index past the end.
  GList* node = g_list_nth(model->items, guint(gtk_tree_path_get_indices(path)[0]));
  if (node == nullptr) return FALSE;
  set_iter(model, iter, node);
  return TRUE;
}

GtkTreePath* get_path(GtkTreeModel* tree_model, GtkTreeIter* iter) {
  auto* model = DRAVIK_UCA_MODEL(tree_model);
  kal_return_val_if_fail(iter_valid(model, iter), NULL);
  gint index = g_list_position(model->items, static_cast<GList*>(iter->user_data));
  return index < 0 ? nullptr : gtk_tree_path_new_from_indices(index, -1);
}

// Registers the row's icon with the icon factory the first time a view asks for it, so loading a
// long list of actions costs no icon look-ups. Returns null for a row without an icon or with one
// that does not load; the result belongs to the item.
const gchar* stock_id_of(DravikUcaModel* model, Item* item) {
  if (item->stock_id != nullptr || item->icon == nullptr || item->icon_failed) return item->stock_id;
  if (!ruk_icon_is_loadable(item->icon)) {
    item->icon_failed = true;
    return nullptr;
  }
  GtkIconSource* source = gtk_icon_source_new();
  if (g_path_is_absolute(item->icon))
    gtk_icon_source_set_filename(source, item->icon);
  else
    gtk_icon_source_set_icon_name(source, item->icon);
  GtkIconSet* set = gtk_icon_set_new();
  gtk_icon_set_add_source(set, source);
  gtk_icon_source_free(source);
  // The item's address makes the id unique among live rows, and the id moves with the item when
  // rows are exchanged. After an update the same address gives the same id, and adding it again
  // replaces the earlier icon set in the factory.
  item->stock_id = g_strdup_printf("dravik-uca-%p", static_cast<void*>(item));
  gtk_icon_factory_add(model->icon_factory, item->stock_id, set);
  gtk_icon_set_unref(set);
  return item->stock_id;
}

// Initialises value, so the caller passes it zeroed and unsets it afterwards. Plain text columns
// are handed out without a copy and point into the item: they hold only until the row is updated
// or removed. The joined patterns and the label are new strings that the value takes over.
void get_value(GtkTreeModel* tree_model, GtkTreeIter* iter, gint column, GValue* value) {
  auto* model = DRAVIK_UCA_MODEL(tree_model);
  kal_return_if_fail(iter_valid(model, iter));
  Item* item = iter_item(iter);
  g_value_init(value, get_column_type(tree_model, column));
  switch (column) {
    case DRAVIK_UCA_MODEL_COLUMN_NAME:
      // An unnamed row reads as an empty string, while the description, icon and command columns
      // give null when they are unset.
      g_value_set_static_string(value, item->name != nullptr ? item->name : "");
      break;
    case DRAVIK_UCA_MODEL_COLUMN_DESCRIPTION:
      g_value_set_static_string(value, item->description);
      break;
    case DRAVIK_UCA_MODEL_COLUMN_ICON:
      g_value_set_static_string(value, item->icon);
      break;
    case DRAVIK_UCA_MODEL_COLUMN_COMMAND:
      g_value_set_static_string(value, item->command);
      break;
    case DRAVIK_UCA_MODEL_COLUMN_PATTERNS:
      g_value_take_string(value, item->patterns != nullptr ? g_strjoinv(";", item->patterns) : g_strdup(""));
      break;
    case DRAVIK_UCA_MODEL_COLUMN_TYPES:
      g_value_set_uint(value, item->types);
      break;
    case DRAVIK_UCA_MODEL_COLUMN_STOCK_ID:
      g_value_set_static_string(value, stock_id_of(model, item));
      break;
    case DRAVIK_UCA_MODEL_COLUMN_STOCK_LABEL:
      // The label is meant to be shown as markup, so name and description are escaped: an "&" or
      // an angle bracket in a name would otherwise break it.
      g_value_take_string(value, g_markup_printf_escaped("<b>%s</b>\n%s", item->name != nullptr ? item->name : "",
                                                         item->description != nullptr ? item->description : ""));
      break;
    default:
      break;
  }
}

gboolean iter_next(GtkTreeModel* tree_model, GtkTreeIter* iter) {
  auto* model = DRAVIK_UCA_MODEL(tree_model);
  kal_return_val_if_fail(iter_valid(model, iter), FALSE);
  GList* next = static_cast<GList*>(iter->user_data)->next;
  // At the last row the iterator is left as it was; the caller has to go by the return value.
  if (next == nullptr) return FALSE;
  iter->user_data = next;
  return TRUE;
}

gboolean iter_nth_child(GtkTreeModel* tree_model, GtkTreeIter* iter, GtkTreeIter* parent, gint n) {
  auto* model = DRAVIK_UCA_MODEL(tree_model);
  // Rows have no children, so a given parent has no n-th child. A null parent stands for the
  // invisible root, whose children are the rows.
  if (parent != nullptr || n < 0) return FALSE;
  GList* node = g_list_nth(model->items, guint(n));
  if (node == nullptr) return FALSE;
  set_iter(model, iter, node);
  return TRUE;
}

gboolean iter_children(GtkTreeModel* tree_model, GtkTreeIter* iter, GtkTreeIter* parent) {
  return iter_nth_child(tree_model, iter, parent, 0);
}

gint iter_n_children(GtkTreeModel* tree_model, GtkTreeIter* iter) {
  // A null iterator asks for the number of rows; a real row has 0 children.
  return iter == nullptr ? gint(g_list_length(DRAVIK_UCA_MODEL(tree_model)->items)) : 0;
}

void tree_model_init(gpointer g_iface, gpointer) {
  auto* iface = static_cast<GtkTreeModelIface*>(g_iface);
  iface->get_flags = get_flags;
  iface->get_n_columns = get_n_columns;
  iface->get_column_type = get_column_type;
  iface->get_iter = get_iter;
  iface->get_path = get_path;
  iface->get_value = get_value;
  iface->iter_next = iter_next;
  iface->iter_children = iter_children;
  // In a flat list no row has a child or a parent, so both questions share one function that
  // answers FALSE, cast to the signature of each slot.
  iface->iter_has_child = reinterpret_cast<decltype(iface->iter_has_child)>(G_CALLBACK(ruk_noop_false));
  iface->iter_n_children = iter_n_children;
  iface->iter_nth_child = iter_nth_child;
  iface->iter_parent = reinterpret_cast<decltype(iface->iter_parent)>(G_CALLBACK(ruk_noop_false));
}

// --- the object ---

void model_init(GTypeInstance* instance, gpointer) {
  auto* model = reinterpret_cast<DravikUcaModel*>(instance);
  model->icon_factory = gtk_icon_factory_new();
  // As a default factory it is searched by GTK when a widget is given one of the ids made by
  // stock_id_of. GObject hands over the instance zeroed, so the list and the string fields already
  // start out null.
  gtk_icon_factory_add_default(model->icon_factory);
  // A random stamp makes it very unlikely that an iterator of one model passes for an iterator of
  // another.
  model->stamp = gint(g_random_int());
}

void model_finalize(GObject* object) {
  auto* model = DRAVIK_UCA_MODEL(object);
  // The factory leaves GTK's default list before the model drops its own reference, so the icons
  // of a dead model are no longer found. The parent's finalize comes last, because it frees the
  // instance itself.
  gtk_icon_factory_remove_default(model->icon_factory);
  g_object_unref(model->icon_factory);
  g_list_free_full(model->items, item_free);
  g_free(model->keep_from);
  g_free(model->keep_as);
  g_free(model->unknown);
  uca_model_parent_class->finalize(object);
}

void model_class_init(gpointer klass, gpointer) {
  uca_model_parent_class = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
  G_OBJECT_CLASS(klass)->finalize = model_finalize;
}

// --- reading ---

enum class State {
  // The bottom of the state stack. It is pushed once when the parser is made and is not popped, so
  // reading the top of the stack is valid throughout.
  kStart,
  kActions,
  kAction,
  kName,
  kDescription,
  kIcon,
  kCommand,
  kPatterns,
  kDirectories,
  kAudioFiles,
  kImageFiles,
  kOtherFiles,
  kTextFiles,
  kVideoFiles,
  kStartupNotify,
};

// Ties an empty element of the file to its parser state and to its type bit.
struct KindElement {
  const char* element;
  State state;
  guint type;
};

// Shared by the reader, by the check of closing tags and by the save, which writes the elements in
// this order. A new kind of file needs a row here and a state of its own.
const KindElement kKinds[] = {
    {"directories", State::kDirectories, DRAVIK_UCA_TYPE_DIRECTORIES},
    {"audio-files", State::kAudioFiles, DRAVIK_UCA_TYPE_AUDIO_FILES},
    {"image-files", State::kImageFiles, DRAVIK_UCA_TYPE_IMAGE_FILES},
    {"other-files", State::kOtherFiles, DRAVIK_UCA_TYPE_OTHER_FILES},
    {"text-files", State::kTextFiles, DRAVIK_UCA_TYPE_TEXT_FILES},
    {"video-files", State::kVideoFiles, DRAVIK_UCA_TYPE_VIDEO_FILES},
};

// The inverse of the element names tested in start_element; end_element compares closing tags with
// it, so both must name an element alike. The start state gives an empty string.
const char* element_of(State state) {
  switch (state) {
    case State::kActions: return "actions";
    case State::kAction: return "action";
    case State::kName: return "name";
    case State::kDescription: return "description";
    case State::kIcon: return "icon";
    case State::kCommand: return "command";
    case State::kPatterns: return "patterns";
    case State::kStartupNotify: return "startup-notify";
    default:
      for (const KindElement& kind : kKinds)
        if (kind.state == state) return kind.element;
      return "";
  }
}

// Working state of one load. The text buffers, matches, types and kept part belong to the action
// being read and are reset when the next one opens; the stack, the skipping state and the model's
// unknown markup span the whole file.
struct Parser {
  DravikUcaModel* model;
  std::string locale;
  std::string name, icon, command, patterns, description;
  bool name_use = false, description_use = false;
  // Best locale score so far for each field; 0 means that no translation has matched yet, so an
  // untranslated element may still be used.
  guint name_match = 0, description_match = 0;
  guint types = 0;
  Kept kept;  // of the action being read
  // One state per open known element. Elements being skipped are counted in skip_depth instead and
  // do not appear here.
  std::vector<State> stack{State::kStart};
  // An element we do not know is passed over with everything inside it;
  // inside an action or among the actions it is kept as markup.
  int skip_depth = 0;
  std::string* unknown_out = nullptr;  // where that markup goes, or none
  bool tag_open = false;  // its last start tag still lacks its ">"
  std::string first_unknown;
  int unknown = 0;
  std::string model_unknown;
};

std::string escaped(const char* text, gssize length = -1) {
  kal::GChars out(g_markup_escape_text(text, length));
  return out.get();
}

// Markup of an element we do not know: "<e a="v">", closed as "/>" when
// nothing comes inside.
void unknown_start(Parser* parser, const gchar* element, const gchar** names, const gchar** values) {
  std::string* out = parser->unknown_out;
  if (out == nullptr) return;
  // Content follows, so the parent's start tag, left open in case it turned out empty, has to be
  // finished first. The new tag is then left open in the same way, and unknown_end decides how it
  // closes.
  if (parser->tag_open) *out += '>';
  *out += '<';
  *out += element;
  for (int i = 0; names[i] != nullptr; ++i) *out += std::string(" ") + names[i] + "=\"" + escaped(values[i]) + "\"";
  parser->tag_open = true;
}

void unknown_end(Parser* parser, const gchar* element) {
  std::string* out = parser->unknown_out;
  if (out == nullptr) return;
  if (parser->tag_open)
    *out += "/>";
  else
    *out += std::string("</") + element + ">";
  parser->tag_open = false;
}

void unknown_text(Parser* parser, const gchar* text, gsize length) {
  std::string* out = parser->unknown_out;
  // Text of no length must not finish the open tag, or an empty element would lose its short form.
  // GMarkup hands over text with entities already resolved, so it is escaped again here.
  if (out == nullptr || length == 0) return;
  if (parser->tag_open) *out += '>';
  parser->tag_open = false;
  *out += escaped(text, gssize(length));
}

// The localized-text choice of "name" and "description".
// Every element is kept as a translation; the one used last is the chosen.
void choose_text(Parser* parser, const gchar** names, const gchar** values, bool* use, guint* match,
                 std::string* buffer, std::vector<Text>* texts, int* chosen) {
  // Decides whether the element just opened supplies the row's text. A translation wins only with
  // a score above the best so far, so a score of 0 is not used and the first of two equal ones
  // stays. An untranslated element is used just as long as no translation has matched. With scores
  // of 2, 5 and 5, the second element ends up chosen, and an untranslated one after it changes
  // nothing.
  const gchar* lang = nullptr;
  for (int i = 0; names[i] != nullptr; ++i) {
    if (strcmp(names[i], "xml:lang") == 0) {
      lang = values[i];
      break;
    }
  }
  if (lang == nullptr) {
    *use = *match == 0;
  } else {
    guint score = velk_locale_match(parser->locale.c_str(), lang);
    *use = score > *match;
    if (*use) *match = score;
  }
  if (*use) {
    // The new element replaces the text of the one used before; without this the two would run
    // together.
    buffer->clear();
    *chosen = int(texts->size());
  }
  // Added even when it is not used, since a save writes back the translations of other languages
  // too. The text handler then fills this last entry, and the index stored above is its position.
  texts->push_back(Text{lang != nullptr, lang != nullptr ? lang : "", ""});
}

void start_element(GMarkupParseContext*, const gchar* element, const gchar** names, const gchar** values,
                   gpointer user_data, GError**) {
  auto* parser = static_cast<Parser*>(user_data);
  if (parser->skip_depth > 0) {
    // Counts nesting so that skipping ends at the right closing tag. An unknown element with one
    // child takes the depth through 1, 2, 1 and 0.
    ++parser->skip_depth;
    unknown_start(parser, element, names, values);
    return;
  }
  State top = parser->stack.back();
  State next = top;
  bool known = false;
  if (top == State::kStart && strcmp(element, "actions") == 0) {
    next = State::kActions;
    known = true;
  } else if (top == State::kActions && strcmp(element, "action") == 0) {
    // A fresh action must not inherit text, matches or type bits from the one before it, as it may
    // lack some of the elements that would overwrite them.
    parser->name_match = parser->description_match = 0;
    parser->name_use = parser->description_use = false;
    parser->types = 0;
    parser->name.clear();
    parser->icon.clear();
    parser->command.clear();
    parser->patterns.clear();
    parser->description.clear();
    parser->kept = Kept();
    next = State::kAction;
    known = true;
  } else if (top == State::kAction) {
    known = true;
    if (strcmp(element, "name") == 0) {
      choose_text(parser, names, values, &parser->name_use, &parser->name_match, &parser->name,
                  &parser->kept.names, &parser->kept.chosen_name);
      next = State::kName;
    } else if (strcmp(element, "description") == 0) {
      choose_text(parser, names, values, &parser->description_use, &parser->description_match,
                  &parser->description, &parser->kept.descriptions, &parser->kept.chosen_description);
      next = State::kDescription;
    } else if (strcmp(element, "icon") == 0) {
      // Cleared at the opening tag, so if the element is repeated within an action the last one
      // counts. The same goes for the command and the patterns.
      parser->icon.clear();
      next = State::kIcon;
    } else if (strcmp(element, "command") == 0) {
      parser->command.clear();
      next = State::kCommand;
    } else if (strcmp(element, "patterns") == 0) {
      parser->patterns.clear();
      next = State::kPatterns;
    } else if (strcmp(element, "startup-notify") == 0) {
      // The presence of the element is what counts; its content is ignored.
      parser->kept.startup_notify = true;
      next = State::kStartupNotify;
    } else {
      known = false;
      for (const KindElement& kind : kKinds) {
        if (strcmp(element, kind.element) == 0) {
          // Kinds add up, one bit per element. The element's state is pushed as well, so that its
          // closing tag can be checked against its name.
          parser->types |= kind.type;
          next = kind.state;
          known = true;
        }
      }
    }
  }
  if (!known) {
    // Passed over rather than fatal: stopping here would drop every later
    // action, and the next save would lose them for good. Inside an action
    // or among the actions it is kept and written back as it came.
    if (parser->unknown++ == 0) parser->first_unknown = element;
    // This counts the unknown element itself; its own closing tag brings the depth back to 0. The
    // state stack stays untouched, so parsing goes on in the same state afterwards.
    parser->skip_depth = 1;
    parser->unknown_out = top == State::kAction    ? &parser->kept.unknown
                          : top == State::kActions ? &parser->model_unknown
                                                   : nullptr;
    parser->tag_open = false;
    unknown_start(parser, element, names, values);
    return;
  }
  parser->stack.push_back(next);
}

void end_element(GMarkupParseContext*, const gchar* element, gpointer user_data, GError** error) {
  auto* parser = static_cast<Parser*>(user_data);
  if (parser->skip_depth > 0) {
    --parser->skip_depth;
    // The closing tag is written before the output is reset, because the outermost unknown element
    // still needs it.
    unknown_end(parser, element);
    if (parser->skip_depth == 0) parser->unknown_out = nullptr;
    return;
  }
  State top = parser->stack.back();
  // Leaves the start state on the stack, which the other handlers rely on.
  if (top == State::kStart) {
    g_set_error_literal(error, G_MARKUP_ERROR, G_MARKUP_ERROR_INVALID_CONTENT,
                        "End element handler called while in root context");
    return;
  }
  if (strcmp(element, element_of(top)) != 0) {
    g_set_error(error, G_MARKUP_ERROR, G_MARKUP_ERROR_UNKNOWN_ELEMENT, "Unknown closing element <%s>", element);
    return;
  }
  if (top == State::kAction) {
    GtkTreeIter iter;
    // An action reaches the model only when its closing tag is seen, so a file that breaks off in
    // the middle of an action leaves the complete ones before it and nothing of the unfinished
    // one.
    dravik_uca_model_append(parser->model, &iter);
    dravik_uca_model_update(parser->model, &iter, parser->name.c_str(), parser->description.c_str(),
                            parser->icon.c_str(), parser->command.c_str(), parser->patterns.c_str(),
                            DravikUcaTypes(parser->types));
    // Set after the update, which fills just the editable fields and leaves the kept part of the
    // new row empty. It is reset afterwards because a moved-from object has no defined content.
    iter_item(&iter)->kept = std::move(parser->kept);
    parser->kept = Kept();
  }
  parser->stack.pop_back();
}

// GMarkup may deliver the text of one element in several pieces, so each piece is appended. Text
// in other states, such as the line breaks between elements, is ignored.
void text(GMarkupParseContext*, const gchar* text, gsize length, gpointer user_data, GError**) {
  auto* parser = static_cast<Parser*>(user_data);
  if (parser->skip_depth > 0) {
    unknown_text(parser, text, length);
    return;
  }
  switch (parser->stack.back()) {
    case State::kIcon: parser->icon.append(text, length); break;
    case State::kCommand: parser->command.append(text, length); break;
    case State::kPatterns: parser->patterns.append(text, length); break;
    case State::kName:
      // Every translation keeps its own text, while the buffer for the row takes only that of the
      // element in use. choose_text has added the entry at the opening tag, so the vector is not
      // empty here.
      parser->kept.names.back().text.append(text, length);
      if (parser->name_use) parser->name.append(text, length);
      break;
    case State::kDescription:
      parser->kept.descriptions.back().text.append(text, length);
      if (parser->description_use) parser->description.append(text, length);
      break;
    default: break;
  }
}

// A name beside path that nothing uses yet.
std::string free_name_beside(const std::string& path) {
  // Tries "uca.xml.broken" first, then "uca.xml.broken-2", "uca.xml.broken-3" and so on. The name
  // is merely free at the moment of the test; who uses it must cope with its being taken.
  std::string candidate = path + ".broken";
  for (int n = 2; g_file_test(candidate.c_str(), G_FILE_TEST_EXISTS); ++n)
    candidate = path + ".broken-" + std::to_string(n);
  return candidate;
}

// Keeps the file that could not be read to its end, before a save
// replaces it: a hard link where possible, else a copy.
bool keep_unread_file(DravikUcaModel* model, GError** error) {
  for (;;) {
    std::string keep = free_name_beside(model->keep_from);
    // A link gives the old contents a second name without copying them, and they survive when the
    // save renames the new file over the first name.
    if (link(model->keep_from, keep.c_str()) == 0) break;
    int code = errno;
    // Someone took the name between the test and the link, so another one is looked for.
    if (code == EEXIST) continue;
    if (code == ENOENT) break;  // gone meanwhile: nothing left to keep
    gchar* contents = nullptr;
    gsize length = 0;
    // Reached when linking fails for some other reason, for instance on a file system without hard
    // links. If the copy fails too, the save is given up, so the unread file is not replaced
    // without a copy.
    if (!g_file_get_contents(model->keep_from, &contents, &length, error)) return false;
    gboolean kept = g_file_set_contents(keep.c_str(), contents, gssize(length), error);
    g_free(contents);
    if (!kept) return false;
    break;
  }
  // Kept once is enough: with the note cleared, later saves replace what is by then a file written
  // by this model.
  g_clear_pointer(&model->keep_from, g_free);
  g_clear_pointer(&model->keep_as, g_free);
  return true;
}

std::string field_text(const gchar* text) { return escaped(text != nullptr ? text : ""); }

// The elements of one localized field: every translation the file had, the
// chosen one with the row's current text. A row whose text came from no
// element (a new row, or one whose translations all are of other
// languages) gets an untranslated element first.
std::string translations(const char* element, const std::vector<Text>& texts, int chosen, const gchar* current) {
  std::string out;
  // With no elements at all the field is still written, even if empty. With only foreign
  // translations it is added just when the row has a text, and on the next load it is the
  // untranslated element that gets chosen.
  if (chosen < 0 && (texts.empty() || current != nullptr))
    out += std::string("<") + element + ">" + field_text(current) + "</" + element + ">";
  for (size_t i = 0; i < texts.size(); ++i) {
    const Text& t = texts[i];
    out += std::string("<") + element;
    if (t.localized) out += " xml:lang=\"" + escaped(t.lang.c_str()) + "\"";
    // With the entries "Open" and "Öffnen", the second chosen and the row edited to "Starten", the
    // save writes "Open" unchanged and "Starten" under the language of the second.
    out += ">" + (int(i) == chosen ? field_text(current) : escaped(t.text.c_str())) + "</" + element + ">";
  }
  return out;
}

// Takes the code as an argument, since errno may be overwritten by clean-up calls before the error
// is reported.
void set_errno_error(GError** error, int code) {
  g_set_error_literal(error, G_FILE_ERROR, g_file_error_from_errno(code), g_strerror(code));
}

// --- matching ---

guint kind_of_type(const gchar* type) {
  // Maps a MIME type to a single type bit, or to 0 when the name alone does not tell. The listed
  // application types are text in substance and "application/ogg" counts as audio, though their
  // prefix does not say so.
  if (strcmp(type, "inode/directory") == 0) return DRAVIK_UCA_TYPE_DIRECTORIES;
  if (g_str_has_prefix(type, "audio/")) return DRAVIK_UCA_TYPE_AUDIO_FILES;
  if (g_str_has_prefix(type, "image/")) return DRAVIK_UCA_TYPE_IMAGE_FILES;
  if (g_str_has_prefix(type, "text/")) return DRAVIK_UCA_TYPE_TEXT_FILES;
  if (g_str_has_prefix(type, "video/")) return DRAVIK_UCA_TYPE_VIDEO_FILES;
  if (g_str_has_prefix(type, "application/")) {
    const gchar* rest = type + strlen("application/");
    for (const char* text : {"javascript", "x-awk", "x-csh", "xhtml+xml", "xml"})
      if (strcmp(rest, text) == 0) return DRAVIK_UCA_TYPE_TEXT_FILES;
    if (strcmp(rest, "ogg") == 0) return DRAVIK_UCA_TYPE_AUDIO_FILES;
  }
  return 0;
}

guint kind_of_info(DravikVfsInfo* info) {
  if (info->mime_info == nullptr) return DRAVIK_UCA_TYPE_OTHER_FILES;
  guint kind = kind_of_type(dravik_vfs_mime_info_get_name(info->mime_info));
  // The file's own type decides if it is conclusive. Otherwise the bits of the types that the
  // database returns for it are joined, so one file can count as several kinds, and it is an
  // "other" file if none of them gives a bit.
  if (kind != 0) return kind;
  DravikVfsMimeDatabase* database = dravik_vfs_mime_database_get_default();
  GList* infos = dravik_vfs_mime_database_get_infos_for_info(database, info->mime_info);
  for (GList* l = infos; l != nullptr; l = l->next)
    kind |= kind_of_type(dravik_vfs_mime_info_get_name(static_cast<DravikVfsMimeInfo*>(l->data)));
  dravik_vfs_mime_info_list_free(infos);
  g_object_unref(database);
  return kind != 0 ? kind : guint(DRAVIK_UCA_TYPE_OTHER_FILES);
}

// --- expansion ---

struct Expansion {
  GList* file_infos;
};

// The file name a file's URI stands for.
bool local_path(DravikxFileInfo* file, std::string* out, GError** error) {
  kal::GChars uri(dravikx_file_info_get_uri(file));
  // Fails with error set for a URI that is not a file URI, such as one on a remote location; the
  // caller then stops the expansion.
  kal::GChars path(g_filename_from_uri(uri.get(), nullptr, error));
  if (!path) return false;
  *out = path.get();
  return true;
}

// The name in the file's path, which the patterns matched; not the display
// name, which differs for desktop entries and names not in UTF-8.
std::string path_name(DravikxFileInfo* file) {
  DravikVfsInfo* info = dravikx_file_info_get_vfs_info(file);
  if (info != nullptr && info->path != nullptr) {
    // Copied into a string before the info is released, because the name is not to be relied on
    // after that.
    std::string name = dravik_vfs_path_get_name(info->path);
    dravik_vfs_info_unref(info);
    return name;
  }
  if (info != nullptr) dravik_vfs_info_unref(info);
  kal::GChars name(dravikx_file_info_get_name(file));
  return name ? name.get() : "";
}

// Called for a code in the command. A lower-case code stands for the first file, an upper-case one
// for the whole selection: with files a and b, "%n" gives a and "%N" gives both. Without files a
// code expands to nothing. Returns FALSE with error when a file has no local path.
gboolean expand_field(gchar code, GString* out, gpointer user_data, GError** error) {
  auto* expansion = static_cast<Expansion*>(user_data);
  GList* files = expansion->file_infos;
  if (files == nullptr) return TRUE;
  const bool all = g_ascii_isupper(code);
  // The loop stops before this node: null runs through the whole list, the second node ends it
  // after the first file.
  GList* end = all ? nullptr : files->next;
  std::string value;
  for (GList* l = files; l != end; l = l->next) {
    auto* file = DRAVIKX_FILE_INFO(l->data);
    switch (g_ascii_tolower(code)) {
      case 'f':
        if (!local_path(file, &value, error)) return FALSE;
        break;
      case 'd': {
        if (!local_path(file, &value, error)) return FALSE;
        kal::GChars folder(g_path_get_dirname(value.c_str()));
        value = folder.get();
        break;
      }
      case 'n':
        value = path_name(file);
        break;
      case 'u': {
        kal::GChars uri(dravikx_file_info_get_uri(file));
        value = uri.get();
        break;
      }
      default:
        return TRUE;  // any other code stands for nothing
    }
    // File names can hold spaces, quotes and other characters that mean something to the shell, so
    // a value goes into the line through the quoting helper and not as raw text.
    dravik_vfs_exec_append_quoted(out, value.c_str());
  }
  return TRUE;
}

}  // namespace

GType dravik_uca_model_get_type(void) {
  return uca_model_type;
}

void dravik_uca_model_register_type(DravikxProviderPlugin* plugin) {
  GTypeInfo info = {};
  info.class_size = sizeof(DravikUcaModelClass);
  info.class_init = model_class_init;
  info.instance_size = sizeof(DravikUcaModel);
  info.instance_init = model_init;
  // Stored before the interface is added, because the next call needs the id of the type.
  uca_model_type =
      dravikx_provider_plugin_register_type(plugin, G_TYPE_OBJECT, "DravikUcaModel", &info, GTypeFlags(0));
  GInterfaceInfo tree_model = {tree_model_init, nullptr, nullptr};
  dravikx_provider_plugin_add_interface(plugin, uca_model_type, GTK_TYPE_TREE_MODEL, &tree_model);
}

// The caller owns the one reference of the new model.
DravikUcaModel* _dravik_uca_model_new(void) {
  return DRAVIK_UCA_MODEL(g_object_new(DRAVIK_TYPE_UCA_MODEL, nullptr));
}

DravikUcaModel* dravik_uca_model_get_default(void) {
  // The caller gets a reference of its own in either case: here an added one, and on creation the
  // first one. Once they are all released the model is gone, and the next call reads the file
  // again.
  if (default_model != nullptr) return DRAVIK_UCA_MODEL(g_object_ref(default_model));
  default_model = _dravik_uca_model_new();
  g_object_add_weak_pointer(G_OBJECT(default_model), reinterpret_cast<gpointer*>(&default_model));
  kal::GChars filename(velk_resource_lookup(VELK_RESOURCE_CONFIG, kFileName));
  if (filename) {
    kal::Error error;
    // A failed load is not fatal: the model is returned with the rows read up to the error.
    if (!_dravik_uca_model_load_from_file(default_model, filename.get(), error.out())) {
      if (default_model->keep_as != nullptr)
        g_warning("Failed to load `%s': %s; the next save keeps it as `%s'", filename.get(), error.message(),
                  default_model->keep_as);
      else
        g_warning("Failed to load `%s': %s", filename.get(), error.message());
    }
  }
  return default_model;
}

gboolean _dravik_uca_model_load_from_file(DravikUcaModel* model, const gchar* filename, GError** error) {
  kal_return_val_if_fail(DRAVIK_IS_UCA_MODEL (model), FALSE);
  kal_return_val_if_fail(filename != NULL, FALSE);

  Parser parser;
  parser.model = model;
  const char* locale = setlocale(LC_MESSAGES, nullptr);
  // Compared with the language of each translation in choose_text. Passing null to setlocale asks
  // for the current locale without changing it.
  parser.locale = locale != nullptr ? locale : "C";

  gchar* contents = nullptr;
  gsize length = 0;
  bool ok = g_file_get_contents(filename, &contents, &length, error);
  if (ok) {
    static const GMarkupParser callbacks = {start_element, end_element, text, nullptr, nullptr};
    GMarkupParseContext* context = g_markup_parse_context_new(&callbacks, GMarkupParseFlags(0), &parser, nullptr);
    // The second call reports a document that ends with elements still open, which parsing the
    // text alone does not show as an error.
    ok = g_markup_parse_context_parse(context, contents, gssize(length), error) &&
         g_markup_parse_context_end_parse(context, error);
    g_markup_parse_context_free(context);
    g_free(contents);
  }
  if (parser.unknown > 0)
    g_message("Kept %d unknown element(s) of `%s' as they are, the first <%s>", parser.unknown, filename,
              parser.first_unknown.c_str());
  if (!parser.model_unknown.empty()) {
    // Appended to what the model has already, as loading a second file adds to the model and does
    // not replace it. This is done after a failed parse too, so the markup gathered before the
    // error is kept.
    std::string all = (model->unknown != nullptr ? model->unknown : "") + parser.model_unknown;
    g_free(model->unknown);
    model->unknown = g_strdup(all.c_str());
  }
  if (!ok && g_file_test(filename, G_FILE_TEST_EXISTS)) {
    // Saving would replace what could not be read: keep it, when it is the
    // file a save replaces.
    kal::GChars target(velk_resource_save_location(VELK_RESOURCE_CONFIG, kFileName, FALSE));
    // A file found elsewhere, for instance among the system-wide defaults, is not touched by a
    // save and needs no copy.
    if (target && strcmp(target.get(), filename) == 0) {
      g_free(model->keep_from);
      g_free(model->keep_as);
      model->keep_from = g_strdup(filename);
      model->keep_as = g_strdup(free_name_beside(filename).c_str());
    }
  }
  return ok;
}

// Returns the paths of the fitting actions in row order; the caller owns the list and its paths.
// An action fits when every file shares a type bit with it and matches one of its patterns. One
// file in the trash, or one without VFS information, leaves the whole selection without actions.
GList* dravik_uca_model_match(DravikUcaModel* model, GList* file_infos) {
  kal_return_val_if_fail(DRAVIK_IS_UCA_MODEL (model), NULL);
  if (model->items == nullptr) return nullptr;

  struct File {
    std::string name;
    guint kind;
  };
  // Name and kinds are worked out once per file, ahead of the loop over the actions, because
  // finding the kinds may need the MIME database.
  std::vector<File> files;
  for (GList* l = file_infos; l != nullptr; l = l->next) {
    DravikVfsInfo* info = dravikx_file_info_get_vfs_info(DRAVIKX_FILE_INFO(l->data));
    if (info == nullptr) return nullptr;
    bool trashed = dravik_vfs_path_get_scheme(info->path) == DRAVIK_VFS_PATH_SCHEME_TRASH;
    if (!trashed) files.push_back({dravik_vfs_path_get_name(info->path), kind_of_info(info)});
    dravik_vfs_info_unref(info);
    if (trashed) return nullptr;
  }

  GList* paths = nullptr;
  gint position = 0;
  for (GList* l = model->items; l != nullptr; l = l->next, ++position) {
    auto* item = static_cast<Item*>(l->data);
    // A command with only single-file codes would run for the first file and ignore the rest, so
    // it is not offered for a larger selection.
    if (files.size() > 1 && !item->multiple_selection) continue;
    bool fits = true;
    for (const File& file : files) {
      bool named = false;
      for (gchar** p = item->patterns; p != nullptr && *p != nullptr && !named; ++p)
        named = g_pattern_match_simple(*p, file.name.c_str());
      if ((file.kind & item->types) == 0 || !named) {
        fits = false;
        break;
      }
    }
    // Prepending is cheap for a linked list; the reversal at the end restores row order.
    if (fits) paths = g_list_prepend(paths, gtk_tree_path_new_from_indices(position, -1));
  }
  return g_list_reverse(paths);
}

void dravik_uca_model_append(DravikUcaModel* model, GtkTreeIter* iter) {
  kal_return_if_fail(DRAVIK_IS_UCA_MODEL (model));
  kal_return_if_fail(iter != NULL);
  // The new row is empty and views are told of it at once, so the handlers of this signal can see
  // a row without a name. The data follows with an update, which sends its own signal.
  model->items = g_list_append(model->items, new Item());
  set_iter(model, iter, g_list_last(model->items));
  GtkTreePath* path = gtk_tree_path_new_from_indices(gint(g_list_length(model->items)) - 1, -1);
  gtk_tree_model_row_inserted(GTK_TREE_MODEL(model), path, iter);
  gtk_tree_path_free(path);
}

void dravik_uca_model_exchange(DravikUcaModel* model, GtkTreeIter* iter_a, GtkTreeIter* iter_b) {
  kal_return_if_fail(DRAVIK_IS_UCA_MODEL (model));
  kal_return_if_fail(iter_valid(model, iter_a));
  kal_return_if_fail(iter_valid(model, iter_b));
  auto* a = static_cast<GList*>(iter_a->user_data);
  auto* b = static_cast<GList*>(iter_b->user_data);
  gint n = gint(g_list_length(model->items));
  gint pos_a = g_list_position(model->items, a);
  gint pos_b = g_list_position(model->items, b);
  // The nodes stay in place and only their items change sides, so after the call iter_a points at
  // the item that was in row b, and the other way round.
  std::swap(a->data, b->data);
  std::vector<gint> order(size_t(n > 0 ? n : 1));
  for (gint i = 0; i < n; ++i) order[size_t(i)] = i;
  // GTK expects the old position at each new one. Exchanging rows 0 and 2 of three gives 2, 1, 0.
  std::swap(order[size_t(pos_a)], order[size_t(pos_b)]);
  GtkTreePath* path = gtk_tree_path_new();
  gtk_tree_model_rows_reordered(GTK_TREE_MODEL(model), path, nullptr, order.data());
  gtk_tree_path_free(path);
}

void dravik_uca_model_remove(DravikUcaModel* model, GtkTreeIter* iter) {
  kal_return_if_fail(DRAVIK_IS_UCA_MODEL (model));
  kal_return_if_fail(iter_valid(model, iter));
  auto* node = static_cast<GList*>(iter->user_data);
  // Worked out while the node is still in the list. The signal comes after the removal, as GTK
  // expects the row to be gone when it is told.
  GtkTreePath* path = gtk_tree_path_new_from_indices(g_list_position(model->items, node), -1);
  item_free(node->data);
  model->items = g_list_delete_link(model->items, node);
  gtk_tree_model_row_deleted(GTK_TREE_MODEL(model), path);
  gtk_tree_path_free(path);
}

void dravik_uca_model_update(DravikUcaModel* model, GtkTreeIter* iter, const gchar* name, const gchar* description,
                             const gchar* icon, const gchar* command, const gchar* patterns, DravikUcaTypes types) {
  kal_return_if_fail(DRAVIK_IS_UCA_MODEL (model));
  kal_return_if_fail(iter_valid(model, iter));
  Item* item = iter_item(iter);
  // The old strings are freed before the arguments are copied, so no argument may point into this
  // very row, as the uncopied strings from get_value do.
  item_clear(item);
  auto copy = [](const gchar* text) -> gchar* { return text != nullptr && *text != '\0' ? g_strdup(text) : nullptr; };
  item->name = copy(name);
  item->description = copy(description);
  item->icon = copy(icon);
  item->command = copy(command);
  item->types = types;

  // Empty patterns mean "*", which matches any name. Otherwise empty pieces are dropped and blanks
  // around a piece are cut: "*.png;; *.jpg" gives "*.png" and "*.jpg".
  kal::GStrv pieces(g_strsplit(patterns != nullptr && *patterns != '\0' ? patterns : "*", ";", -1));
  GPtrArray* kept = g_ptr_array_new();
  for (gchar** p = pieces.get(); *p != nullptr; ++p)
    if (**p != '\0') g_ptr_array_add(kept, g_strstrip(g_strdup(*p)));
  g_ptr_array_add(kept, nullptr);
  // Hands over the array without its wrapper. The null added before makes it a list that
  // g_strfreev and g_strjoinv can walk.
  item->patterns = reinterpret_cast<gchar**>(g_ptr_array_free(kept, FALSE));

  if (item->command != nullptr)
    for (const char* code : {"%F", "%D", "%N", "%U"})
      if (strstr(item->command, code) != nullptr) item->multiple_selection = true;

  GtkTreePath* path = get_path(GTK_TREE_MODEL(model), iter);
  gtk_tree_model_row_changed(GTK_TREE_MODEL(model), path, iter);
  gtk_tree_path_free(path);
}

gboolean dravik_uca_model_save(DravikUcaModel* model, GError** error) {
  kal_return_val_if_fail(DRAVIK_IS_UCA_MODEL (model), FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);

  kal::GChars target(velk_resource_save_location(VELK_RESOURCE_CONFIG, kFileName, TRUE));
  if (!target) {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_IO, _("Failed to determine save location for uca.xml"));
    return FALSE;
  }

  std::string content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>";
  for (GList* l = model->items; l != nullptr; l = l->next) {
    auto* item = static_cast<Item*>(l->data);
    kal::GChars patterns(item->patterns != nullptr ? g_strjoinv(";", item->patterns) : g_strdup(""));
    // Text fields go through escaping on their way into the content; the unknown markup further
    // down was escaped when it was read and is added as it is.
    content += "<action><icon>" + field_text(item->icon) + "</icon>" +
               translations("name", item->kept.names, item->kept.chosen_name, item->name) + "<command>" +
               field_text(item->command) + "</command>" +
               translations("description", item->kept.descriptions, item->kept.chosen_description,
                            item->description) +
               "<patterns>" + field_text(patterns.get()) + "</patterns>";
    for (const KindElement& kind : kKinds)
      if ((item->types & kind.type) != 0) content += std::string("<") + kind.element + "/>";
    if (item->kept.startup_notify) content += "<startup-notify/>";
    content += item->kept.unknown + "</action>";
  }
  if (model->unknown != nullptr) content += model->unknown;
  content += "</actions>\n";

  // Written beside the file and renamed over it, every step checked: the
  // file is either the old one or the new one whole.
  std::string temp = std::string(target.get()) + ".XXXXXX";
  // Created in the folder of the target, because a rename replaces a file in one step only within
  // one file system. The call fills in the X's in place, so temp then holds the real name. The
  // mode lets just the owner read the file.
  kal::Fd fd(g_mkstemp_full(temp.data(), O_WRONLY | O_CLOEXEC, 0600));
  if (!fd) {
    set_errno_error(error, errno);
    return FALSE;
  }
  int code = 0;
  // The data is forced to disk before the rename, or a crash could leave the new name on a file
  // with missing contents.
  if (!kal::write_all(fd.get(), content) || fsync(fd.get()) != 0) code = errno;
  // Closing can report a write error that came late. An earlier error takes precedence, being the
  // cause.
  if (!fd.close() && code == 0) code = errno;
  // Done after the new file is complete and before the rename: sooner, a failed write would leave
  // a needless copy, and later, the unread contents would be gone. On failure the error is already
  // set, hence the separate exit.
  if (code == 0 && model->keep_from != nullptr && !keep_unread_file(model, error)) {
    g_unlink(temp.c_str());
    return FALSE;
  }
  if (code == 0 && g_rename(temp.c_str(), target.get()) != 0) code = errno;
  if (code != 0) {
    // The half-made file is removed; the target still has its old contents. The saved code is used
    // because the unlink may change errno.
    g_unlink(temp.c_str());
    set_errno_error(error, code);
    return FALSE;
  }
  return TRUE;
}

// Builds the words that run the action on the given files. On success the caller owns argv and
// frees it with g_strfreev; on failure argv and argc are left as they were.
gboolean dravik_uca_model_parse_argv(DravikUcaModel* model, GtkTreeIter* iter, GList* file_infos, gint* argc,
                                     gchar*** argv, GError** error) {
  kal_return_val_if_fail(DRAVIK_IS_UCA_MODEL (model), FALSE);
  kal_return_val_if_fail(iter_valid(model, iter), FALSE);
  kal_return_val_if_fail(argv != NULL, FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);

  Item* item = iter_item(iter);
  if (item->command == nullptr || *item->command == '\0') {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, _("Command not configured"));
    return FALSE;
  }
  Expansion expansion{file_infos};
  gchar* line =
      dravik_vfs_exec_build_line(item->command, DRAVIK_VFS_EXEC_SHELL_CONTEXTS, expand_field, &expansion, error);
  if (line == nullptr) return FALSE;
  // Three words and the terminating null, which g_new0 has put in place already.
  gchar** words = g_new0(gchar*, 4);
  words[0] = g_strdup("/bin/sh");
  words[1] = g_strdup("-c");
  // The whole command is one argument to the shell, so pipes, variables and redirections in it
  // work. The line is handed over and not copied.
  words[2] = line;
  *argv = words;
  if (argc != nullptr) *argc = 3;
  return TRUE;
}
