// Probe commands of the Permissions page and of the extensions' property
// pages: each shows the real widgets in a plain window, drives them as a
// user would, answers their questions as told and prints what they show
// and what they send.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/core/dravik-file.h"
#include "app/core/dravik-value-transforms.h"
#include "app/dialogs/dravik-permissions-chooser-private.h"
#include "app/dialogs/dravik-permissions-chooser.h"
#include "config/kal-holders.h"
#include "extensions-api/dravikx-property-page-provider.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "extensions/apr/dravik-apr-desktop-page.h"
#include "tools/probe/probe-app-util.h"
#include "tools/probe/probe-util.h"
#include "tools/probe/probe.h"
#include "vfs/dravik-vfs-init.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

using kal::probe::file_argument;
using kal::probe::print_record;

// Shows the permissions chooser or the extensions' property pages in a window, applies the actions
// of the command line in order and prints the resulting state as tab-separated records. Both
// commands first parse their options into a list of Action and a queue of answers, then install a
// map hook that answers dialogs from that queue while an action is under way. Results arrive
// through the main loop, so after an action the loop is run for a while before the widgets are
// read again. The permissions command reads the same chooser each time, whereas the other builds a
// second set of pages at the end to see what the files hold.
std::string field(const char* text) { return kal::probe::escape_field(text); }

// Runs the main loop until DONE holds (or 60 s passed).
void run_until(const std::function<bool()>& done) {
  // The iteration blocks until a source is ready, so the condition and the deadline are tested
  // between events. DONE must therefore depend on something that the main loop itself changes.
  // Nothing is returned on a timeout, so a caller that cares has to test its condition again.
  gint64 end = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, TRUE);
}

// Lets events that are already on their way be handled by running the loop for about MS
// milliseconds. MS has to stay well below the 60 s limit of run_until, because the timer writes to
// a local variable that must still exist when it fires.
void settle(int ms) {
  bool over = false;
  g_timeout_add(ms, [](gpointer data) -> gboolean {
    *static_cast<bool*>(data) = true;
    return FALSE;
  }, &over);
  run_until([&] { return over; });
}

// The dialogs on the way: each is printed and answered with the next nick
// given, or with "cancel" ("close" for an error) once they ran out.
struct Answers {
  // Taken from the front, one for each dialog that is mapped. The commands declare the queue
  // before the hook that points to it, so it is destroyed after the hook.
  std::deque<std::string> nicks;
};

// Picks the job's response if the dialog has a button for it, else the toolkit's. "no-all" on a
// dialog with plain toolkit Yes and No buttons thus ends as GTK_RESPONSE_NO, and a nick missing
// from the table ends as GTK_RESPONSE_CANCEL.
gint response_for(GtkDialog* dialog, const std::string& nick) {
  const struct {
    const char* nick;
    gint job;
    gint toolkit;
  } table[] = {
      {"yes", DRAVIK_VFS_JOB_RESPONSE_YES, GTK_RESPONSE_YES},
      {"yes-all", DRAVIK_VFS_JOB_RESPONSE_YES_ALL, GTK_RESPONSE_YES},
      {"no", DRAVIK_VFS_JOB_RESPONSE_NO, GTK_RESPONSE_NO},
      {"skip", DRAVIK_VFS_JOB_RESPONSE_YES, GTK_RESPONSE_YES},  // "Do you want to skip it?"
      {"no-all", DRAVIK_VFS_JOB_RESPONSE_NO_ALL, GTK_RESPONSE_NO},
      {"retry", DRAVIK_VFS_JOB_RESPONSE_RETRY, GTK_RESPONSE_YES},
      {"replace", DRAVIK_VFS_JOB_RESPONSE_REPLACE, GTK_RESPONSE_YES},
      {"ok", GTK_RESPONSE_OK, GTK_RESPONSE_OK},
      {"cancel", DRAVIK_VFS_JOB_RESPONSE_CANCEL, GTK_RESPONSE_CANCEL},
      {"close", GTK_RESPONSE_CLOSE, GTK_RESPONSE_CANCEL},
  };
  for (const auto& e : table) {
    if (nick != e.nick) continue;
    return gtk_dialog_get_widget_for_response(dialog, e.job) != nullptr ? e.job : e.toolkit;
  }
  return GTK_RESPONSE_CANCEL;
}

// Sees the map of every kind of widget and passes over all but dialogs. TRUE is returned on each
// path to keep the hook installed for the next dialog.
gboolean on_dialog_map(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer data) {
  auto* answers = static_cast<Answers*>(data);
  GObject* object = n_values > 0 ? static_cast<GObject*>(g_value_get_object(&values[0])) : nullptr;
  if (object == nullptr || !GTK_IS_DIALOG(object)) return TRUE;
  GtkDialog* dialog = GTK_DIALOG(object);
  // Holds two fields in every case, text and secondary text, so the nick stays in the same column
  // even when a dialog has no message.
  std::string texts = "\t";
  bool error = false;
  if (GTK_IS_MESSAGE_DIALOG(dialog)) {
    gchar* text = nullptr;
    gchar* secondary = nullptr;
    GtkMessageType type;
    g_object_get(dialog, "text", &text, "secondary-text", &secondary, "message-type", &type, nullptr);
    texts = field(text) + "\t" + field(secondary);
    error = type == GTK_MESSAGE_ERROR;
    g_free(text);
    g_free(secondary);
  } else {
    // The recursion question: its bold line.
    GList* labels = nullptr;
    // Collects labels depth first in the order of the containers. Buttons are not entered,
    // otherwise their captions could be taken for the question. The walk is a std::function
    // because the lambda has to call itself by name.
    std::function<void(GtkWidget*)> walk = [&](GtkWidget* widget) {
      if (GTK_IS_LABEL(widget)) labels = g_list_append(labels, widget);
      if (GTK_IS_CONTAINER(widget) && !GTK_IS_BUTTON(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* l = children; l != nullptr; l = l->next) walk(GTK_WIDGET(l->data));
        g_list_free(children);
      }
    };
    walk(GTK_DIALOG(dialog)->vbox);
    // Uses the first label found and leaves the secondary field empty. The list holds borrowed
    // widgets, so freeing its nodes is enough.
    if (labels != nullptr) texts = field(gtk_label_get_text(GTK_LABEL(labels->data))) + "\t";
    g_list_free(labels);
  }
  // A dialog gets an answer here even when no --answer was given, so an unattended run does not
  // stop at a question.
  std::string nick = answers->nicks.empty() ? (error ? "close" : "cancel") : answers->nicks.front();
  if (!answers->nicks.empty()) answers->nicks.pop_front();
  print_record("dialog\t" + field(gtk_window_get_title(GTK_WINDOW(dialog))) + "\t" + texts + "\t" + nick);
  struct Reply {
    GtkDialog* dialog;
    gint response;
  };
  // From an idle: the dialog's own loop runs by then.
  g_idle_add([](gpointer p) -> gboolean {
    // Owns the reference taken when the idle was queued, which keeps the dialog valid even if it
    // was destroyed in between. Returning FALSE makes the idle run once, so the reply is freed
    // once.
    auto* reply = static_cast<Reply*>(p);
    gtk_dialog_response(reply->dialog, reply->response);
    g_object_unref(reply->dialog);
    delete reply;
    return FALSE;
  }, new Reply{GTK_DIALOG(g_object_ref(dialog)), response_for(dialog, nick)});
  return TRUE;
}

bool init_display() {
  if (!kal::probe::open_display()) return false;
  dravik_register_value_transforms();
  return true;
}

// Puts CHILD in a new window and returns when it is on screen and has had 50 ms to settle, so that
// later reads see finished widgets. The window holds the child from here on, and destroying the
// window destroys the child too.
GtkWidget* show_in_window(GtkWidget* child) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 420, -1);
  gtk_container_add(GTK_CONTAINER(window), child);
  gtk_widget_show(child);
  gtk_widget_show(window);
  run_until([&] { return ruk_widget_get_mapped(window) != FALSE; });
  settle(50);
  return window;
}

// ---- permissions ----

const char* const kWho[3] = {"others", "group", "owner"};
// The index is the row number in an access combo, used both to print the active row and to choose
// one. The order must match the rows of the chooser, just as kWho must match the order of its
// access_combos.
const char* const kAccess[4] = {"none", "write-only", "read-only", "read-write"};

// Reads column 0 of the active row, and gives an empty string when no row is active or its name is
// null. The model hands out a copy of the string, which is freed here.
std::string combo_text(GtkWidget* combo) {
  GtkTreeIter iter;
  if (!gtk_combo_box_get_active_iter(GTK_COMBO_BOX(combo), &iter)) return "";
  gchar* text = nullptr;
  gtk_tree_model_get(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)), &iter, 0, &text, -1);
  std::string result = text != nullptr ? text : "";
  g_free(text);
  return result;
}

void print_permissions(DravikPermissionsChooser* chooser) {
  DravikPermissionsChooserWidgets w;
  _dravik_permissions_chooser_get_widgets(chooser, &w);
  print_record("owner\t" + field(gtk_label_get_text(GTK_LABEL(w.owner_label))));
  std::string groups = "groups";
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(w.group_combo));
  GtkTreeIter iter;
  // A row without a name is printed as "--", which keeps the other groups at their true positions
  // in the list.
  for (gboolean ok = model != nullptr && gtk_tree_model_get_iter_first(model, &iter); ok;
       ok = gtk_tree_model_iter_next(model, &iter)) {
    gchar* name = nullptr;
    gtk_tree_model_get(model, &iter, 0, &name, -1);
    groups += "\t" + (name != nullptr ? field(name) : std::string("--"));
    g_free(name);
  }
  print_record(groups);
  print_record("group\t" + field(combo_text(w.group_combo).c_str()));
  // Counts down so that the records come out as owner, group, others. A combo without an active
  // row reports -1, which is printed as "?" instead of being used as an index.
  for (int n = 2; n >= 0; --n) {
    gint value = gtk_combo_box_get_active(GTK_COMBO_BOX(w.access_combos[n]));
    print_record(std::string("access\t") + kWho[n] + "\t" + (value >= 0 && value < 4 ? kAccess[value] : "?"));
  }
  // Visibility is tested first, so the state of a hidden button is not reported as if the user
  // could see it.
  const char* program = !ruk_widget_is_visible(w.program_button) ? "hidden"
                        : gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w.program_button)) ? "on"
                                                                                               : "off";
  print_record(std::string("program\t") + program);
  print_record(std::string("warning\t") + (ruk_widget_is_visible(w.folder_warning_label) ? "shown" : "hidden") +
               "\t" + (ruk_widget_is_visible(w.repair_button) ? "repair" : "-"));
  gboolean is_mutable = FALSE;
  g_object_get(chooser, "mutable", &is_mutable, nullptr);
  print_record(std::string("mutable\t") + (is_mutable ? "yes" : "no"));
}

// Called by the chooser for a change it sends. A chmod record has mask and mode for folders, then
// mask and mode for files, each in at least four octal digits, so a mode of 0 reads "0000". A
// change without a job adds a "not-started" record.
void print_change(const DravikPermissionsChange* change, gpointer) {
  const char* recursive = change->recursive ? "recursive" : "-";
  if (change->is_group)
    print_record("chgrp\t" + std::to_string(change->gid) + "\t" + recursive);
  else
    print_record(kal::GChars(g_strdup_printf("chmod\t%04o\t%04o\t%04o\t%04o\t%s", change->dir_mask, change->dir_mode,
                                             change->file_mask, change->file_mode, recursive))
                     .get());
  if (change->job == nullptr) print_record("not-started");
}

// One option of the command line: KIND is the option's name and VALUE the text after its equals
// sign, left empty for --repair.
struct Action {
  std::string kind;
  std::string value;
};

// Performs one action through the widgets. False means the action itself is malformed. A control
// that the user could not use gives a "refused" record and still counts as handled, so the
// remaining actions are carried out.
bool act(DravikPermissionsChooser* chooser, const Action& action) {
  DravikPermissionsChooserWidgets w;
  _dravik_permissions_chooser_get_widgets(chooser, &w);
  auto usable = [](GtkWidget* widget) {
    return ruk_widget_is_visible(widget) && ruk_widget_is_sensitive(widget);
  };
  if (action.kind == "set") {
    // For "owner:read-write" the colon is at 5, which gives who 2 and access 3. Without a colon
    // the second loop does not run, access stays -1 and the action is rejected.
    auto colon = action.value.find(':');
    int who = -1, access = -1;
    for (int n = 0; n < 3; ++n)
      if (action.value.compare(0, colon, kWho[n]) == 0) who = n;
    for (int n = 0; n < 4 && colon != std::string::npos; ++n)
      if (action.value.substr(colon + 1) == kAccess[n]) access = n;
    if (who < 0 || access < 0) return false;
    if (!usable(w.access_combos[who])) {
      print_record(std::string("refused\t") + kWho[who]);
      return true;
    }
    gtk_combo_box_set_active(GTK_COMBO_BOX(w.access_combos[who]), access);
  } else if (action.kind == "group") {
    if (!usable(w.group_combo)) {
      print_record("refused\tgroup");
      return true;
    }
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(w.group_combo));
    GtkTreeIter iter;
    bool found = false;
    for (gboolean ok = model != nullptr && gtk_tree_model_get_iter_first(model, &iter); ok && !found;
         ok = gtk_tree_model_iter_next(model, &iter)) {
      gchar* name = nullptr;
      gtk_tree_model_get(model, &iter, 0, &name, -1);
      found = name != nullptr && action.value == name;
      g_free(name);
      // The row is chosen inside the loop because the loop's step moves the iterator on before the
      // condition is tested again. After the loop it would no longer point to the match.
      if (found) gtk_combo_box_set_active_iter(GTK_COMBO_BOX(w.group_combo), &iter);
    }
    if (!found) print_record("refused\tgroup\t" + field(action.value.c_str()) + " is not offered");
  } else if (action.kind == "program") {
    if (action.value != "on" && action.value != "off") return false;
    if (!usable(w.program_button)) {
      print_record("refused\tprogram");
      return true;
    }
    // Asking for the state the button already has emits no "toggled" signal, so it leads to no
    // change record.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.program_button), action.value == "on");
  } else if (action.kind == "repair") {
    if (!usable(w.repair_button)) {
      print_record("refused\trepair");
      return true;
    }
    gtk_button_clicked(GTK_BUTTON(w.repair_button));
  }
  // Waits for the jobs the action started, and passes at once if there are none. The short
  // settling time afterwards lets the chooser catch up before its state is printed again.
  run_until([&] { return _dravik_permissions_chooser_count_jobs(chooser) == 0; });
  settle(50);
  return true;
}

int cmd_permissions(int argc, char** argv) {
  Answers answers;
  std::vector<Action> actions;
  int first = 1;
  // Options come before the path, and anything starting with two dashes is read as one. The number
  // added to ARG is the length of the option's prefix, such as 6 for "--set=". Actions keep their
  // order on the command line, while answers go to a queue of their own.
  for (; first < argc && g_str_has_prefix(argv[first], "--"); ++first) {
    const char* arg = argv[first];
    if (g_str_has_prefix(arg, "--set="))
      actions.push_back({"set", arg + 6});
    else if (g_str_has_prefix(arg, "--group="))
      actions.push_back({"group", arg + 8});
    else if (g_str_has_prefix(arg, "--program="))
      actions.push_back({"program", arg + 10});
    else if (std::strcmp(arg, "--repair") == 0)
      actions.push_back({"repair", ""});
    else if (g_str_has_prefix(arg, "--answer="))
      answers.nicks.push_back(arg + 9);
    else
      return kal::probe::usage_error(argv[0]);
  }
  if (first != argc - 1) return kal::probe::usage_error(argv[0]);
  if (!init_display()) return 1;
  kal::probe::VfsLayer vfs;
  auto file = file_argument(argv[first]);
  if (!file) return 1;

  // Installed before the chooser is created, so a dialog raised at any point from here on is seen.
  kal::probe::MapHook hook(on_dialog_map, &answers);
  _dravik_permissions_chooser_set_change_hook(print_change, nullptr);
  GtkWidget* chooser = dravik_permissions_chooser_new();
  g_object_set(chooser, "file", file.get(), nullptr);
  GtkWidget* window = show_in_window(chooser);
  print_permissions(DRAVIK_PERMISSIONS_CHOOSER(chooser));
  int status = 0;
  for (const auto& action : actions) {
    print_record("do\t" + action.kind + (action.value.empty() ? "" : "\t" + field(action.value.c_str())));
    // A malformed action stops the remaining ones, but the clean-up and the "end" record still
    // follow and the command returns 2.
    if (!act(DRAVIK_PERMISSIONS_CHOOSER(chooser), action)) {
      std::fprintf(stderr, "kalmora-probe: bad action %s=%s\n", action.kind.c_str(), action.value.c_str());
      status = 2;
      break;
    }
    print_permissions(DRAVIK_PERMISSIONS_CHOOSER(chooser));
  }
  // The change hook is not tied to one chooser object, so it is cleared explicitly instead of
  // going away with the window.
  _dravik_permissions_chooser_set_change_hook(nullptr, nullptr);
  gtk_widget_destroy(window);
  print_record("end");
  return status;
}

// ---- property-pages ----

std::string control_value(GtkWidget* control) {
  if (GTK_IS_ENTRY(control)) return field(gtk_entry_get_text(GTK_ENTRY(control)));
  // Gives two fields, the button's label and its state, whereas an entry or a label gives one.
  // Other kinds of control give an empty value.
  if (GTK_IS_TOGGLE_BUTTON(control)) {
    std::string label = field(gtk_button_get_label(GTK_BUTTON(control)));
    return label + "\t" + (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(control)) ? "on" : "off");
  }
  if (GTK_IS_LABEL(control)) return field(gtk_label_get_text(GTK_LABEL(control)));
  return "";
}

// The visible rows of a page's table, top to bottom: caption and value,
// and "read-only" for a control the user cannot change.
void print_rows(GtkWidget* page) {
  GtkWidget* table = gtk_bin_get_child(GTK_BIN(page));
  if (table == nullptr || !GTK_IS_TABLE(table)) return;
  // Keyed by the table's top row number, because the order of a container's children need not be
  // that of the rows on screen. Column 0 supplies the caption, any other column the control.
  std::map<guint, std::pair<GtkWidget*, GtkWidget*>> rows;
  GList* children = gtk_container_get_children(GTK_CONTAINER(table));
  for (GList* l = children; l != nullptr; l = l->next) {
    guint left = 0, top = 0;
    gtk_container_child_get(GTK_CONTAINER(table), GTK_WIDGET(l->data), "left-attach", &left, "top-attach", &top,
                            nullptr);
    (left == 0 ? rows[top].first : rows[top].second) = GTK_WIDGET(l->data);
  }
  g_list_free(children);
  for (const auto& [row, pair] : rows) {
    GtkWidget* control = pair.second;
    if (control == nullptr || !ruk_widget_is_visible(control)) continue;
    const gchar* caption = pair.first != nullptr ? gtk_label_get_text(GTK_LABEL(pair.first)) : "";
    // An entry counts as read-only when it is not editable, a toggle button when it is
    // insensitive. Labels are not marked.
    bool read_only = (GTK_IS_ENTRY(control) && !gtk_editable_get_editable(GTK_EDITABLE(control))) ||
                     (GTK_IS_TOGGLE_BUTTON(control) && !ruk_widget_is_sensitive(control));
    print_record("row\t" + field(caption) + "\t" + control_value(control) + (read_only ? "\tread-only" : ""));
  }
}

// Asks each provider for its pages for FILES and joins the lists. The caller gets the list with a
// reference to each page and has to release both. Each call asks the providers again, which is how
// the state after the actions is read.
GList* pages_for(GList* files) {
  DravikxProviderFactory* factory = dravikx_provider_factory_get_default();
  GList* providers = dravikx_provider_factory_list_providers(factory, DRAVIKX_TYPE_PROPERTY_PAGE_PROVIDER);
  GList* pages = nullptr;
  for (GList* l = providers; l != nullptr; l = l->next)
    pages = g_list_concat(pages, dravikx_property_page_provider_get_pages(
                                     DRAVIKX_PROPERTY_PAGE_PROVIDER(l->data), files));
  g_list_free_full(providers, g_object_unref);
  g_object_unref(factory);
  return pages;
}

void print_pages(GList* pages) {
  for (GList* l = pages; l != nullptr; l = l->next) {
    auto* page = DRAVIKX_PROPERTY_PAGE(l->data);
    print_record(std::string("page\t") + G_OBJECT_TYPE_NAME(page) + "\t" +
                 field(dravikx_property_page_get_label(page)));
    print_rows(GTK_WIDGET(page));
  }
}

// Offered to each page in turn. A page of another type ignores the action and reports success, so
// false comes from a desktop page that does not know the name or finds no colon in a "set".
bool act_on_page(GtkWidget* page, const Action& action) {
  if (!DRAVIK_APR_IS_DESKTOP_PAGE(page)) return true;
  auto* desktop = DRAVIK_APR_DESKTOP_PAGE(page);
  if (action.kind == "set") {
    // The first colon splits the value, so the text may contain more of them: "comment:a:b" sets
    // the comment entry to "a:b".
    auto colon = action.value.find(':');
    if (colon == std::string::npos) return false;
    std::string name = action.value.substr(0, colon);
    const std::map<std::string, GtkWidget*> entries = {{"description", desktop->description_entry},
                                                        {"command", desktop->command_entry},
                                                        {"url", desktop->url_entry},
                                                        {"comment", desktop->comment_entry}};
    auto it = entries.find(name);
    if (it == entries.end()) return false;
    GtkWidget* entry = it->second;
    if (!ruk_widget_is_visible(entry) || !gtk_editable_get_editable(GTK_EDITABLE(entry))) {
      print_record("refused\t" + name);
      return true;
    }
    gtk_entry_set_text(GTK_ENTRY(entry), action.value.substr(colon + 1).c_str());
    // Setting the text does not emit "activate", so this stands for the user pressing Enter.
    gtk_widget_activate(entry);
  } else {
    const std::map<std::string, GtkWidget*> buttons = {{"startup-notification", desktop->snotify_button},
                                                        {"terminal", desktop->terminal_button}};
    auto it = buttons.find(action.value);
    if (it == buttons.end()) return false;
    if (!ruk_widget_is_visible(it->second) || !ruk_widget_is_sensitive(it->second)) {
      print_record("refused\t" + action.value);
      return true;
    }
    // Flips whatever state the button has now. The option names no target state, so what it leads
    // to depends on where the file started.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(it->second),
                                 !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(it->second)));
  }
  return true;
}

int cmd_property_pages(int argc, char** argv) {
  std::vector<Action> actions;
  Answers answers;
  int first = 1;
  for (; first < argc && g_str_has_prefix(argv[first], "--"); ++first) {
    if (g_str_has_prefix(argv[first], "--set="))
      actions.push_back({"set", argv[first] + 6});
    else if (g_str_has_prefix(argv[first], "--toggle="))
      actions.push_back({"toggle", argv[first] + 9});
    else if (g_str_has_prefix(argv[first], "--answer="))
      answers.nicks.push_back(argv[first] + 9);
    else
      return kal::probe::usage_error(argv[0]);
  }
  if (first >= argc) return kal::probe::usage_error(argv[0]);
  if (!init_display()) return 1;
  kal::probe::VfsLayer vfs;
  GList* files = nullptr;
  for (int i = first; i < argc; ++i) {
    auto file = file_argument(argv[i]);
    if (!file) {
      // Drops the files gathered so far, as the list has taken over their references.
      g_list_free_full(files, g_object_unref);
      return 1;
    }
    files = g_list_append(files, file.release());
  }
  kal::probe::MapHook hook(on_dialog_map, &answers);

  GList* pages = pages_for(files);
  GtkWidget* notebook = gtk_notebook_new();
  for (GList* l = pages; l != nullptr; l = l->next) {
    GtkWidget* page = GTK_WIDGET(l->data);
    gtk_notebook_append_page(GTK_NOTEBOOK(notebook), page,
                             dravikx_property_page_get_label_widget(DRAVIKX_PROPERTY_PAGE(page)));
    gtk_widget_show(page);
  }
  GtkWidget* window = show_in_window(notebook);
  print_pages(pages);

  int status = 0;
  if (!actions.empty()) {
    // Unlike in the permissions command, a bad action does not end the loop: the other pages and
    // actions still get their turn, and the status stays 2.
    for (const auto& action : actions) {
      print_record("do\t" + action.kind + "\t" + field(action.value.c_str()));
      for (GList* l = pages; l != nullptr; l = l->next) {
        if (!act_on_page(GTK_WIDGET(l->data), action)) {
          std::fprintf(stderr, "kalmora-probe: bad action %s=%s\n", action.kind.c_str(), action.value.c_str());
          status = 2;
        }
      }
      settle(50);
    }
    // What the file holds now, through new pages.
    GList* after = pages_for(files);
    print_record("after");
    print_pages(after);
    // These pages were not put into a window, so nothing else destroys them. The references in the
    // list are dropped afterwards.
    for (GList* l = after; l != nullptr; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
    g_list_free_full(after, g_object_unref);
  }
  // Destroying the window takes the notebook and its pages off the screen. The list still holds
  // references to the pages, so they are valid until the next line, and the files are released
  // last.
  gtk_widget_destroy(window);
  g_list_free_full(pages, g_object_unref);
  g_list_free_full(files, g_object_unref);
  print_record("end");
  return status;
}

}  // namespace

KAL_PROBE_COMMAND("permissions",
                  "[--set=WHO:ACCESS] [--group=NAME] [--program=on|off] [--repair] [--answer=NICK]... PATH",
                  cmd_permissions);
KAL_PROBE_COMMAND("property-pages", "[--set=FIELD:TEXT] [--toggle=OPTION] [--answer=NICK]... PATH...",
                  cmd_property_pages);
