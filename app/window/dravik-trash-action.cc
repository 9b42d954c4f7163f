#include "app/window/dravik-trash-action.h"

#include <glib/gi18n-lib.h>

#include "app/core/dravik-file.h"
#include "app/core/dravik-stock.h"
#include "config/kal-holders.h"

struct _DravikTrashActionClass {
  GtkActionClass parent_class;
};

struct _DravikTrashAction {
  GtkAction parent;
  // The trash root, watched; NULL when the trash cannot be looked at.
  DravikFile* trash_bin;
};

G_DEFINE_TYPE(DravikTrashAction, dravik_trash_action, GTK_TYPE_ACTION)

namespace {

void trash_bin_changed(DravikFile* trash_bin, DravikTrashAction* action) {
  // The trash root's information tells its size as 0 while it holds
  // nothing.
  const gchar* stock_id = gint64(trash_bin->info->size) <= 0 ? DRAVIK_STOCK_TRASH_EMPTY : DRAVIK_STOCK_TRASH_FULL;
  g_object_set(action, "stock-id", stock_id, nullptr);
}

}  // namespace

static void dravik_trash_action_init(DravikTrashAction* action) {
  auto trash_path = kal::adopt(dravik_vfs_path_get_for_trash());
  action->trash_bin = dravik_file_get_for_path(trash_path.get(), nullptr);
  if (action->trash_bin == nullptr) return;
  dravik_file_watch(action->trash_bin);
  g_signal_connect(action->trash_bin, "changed", G_CALLBACK(trash_bin_changed), action);
}

static void dravik_trash_action_finalize(GObject* object) {
  DravikTrashAction* action = DRAVIK_TRASH_ACTION(object);
  if (action->trash_bin != nullptr) {
    dravik_file_unwatch(action->trash_bin);
    g_signal_handlers_disconnect_by_func(action->trash_bin, reinterpret_cast<gpointer>(trash_bin_changed), action);
    g_object_unref(action->trash_bin);
  }
  G_OBJECT_CLASS(dravik_trash_action_parent_class)->finalize(object);
}

static void dravik_trash_action_class_init(DravikTrashActionClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = dravik_trash_action_finalize;
}

GtkAction* dravik_trash_action_new(void) {
  auto* action = DRAVIK_TRASH_ACTION(g_object_new(DRAVIK_TYPE_TRASH_ACTION, "name", "open-trash", "label",
                                                  _("T_rash"), "tooltip", _("Display the contents of the trash can"),
                                                  "stock-id", DRAVIK_STOCK_TRASH_FULL, nullptr));
  // The icon tells the truth from the start, not only after the first
  // change of the trash.
  if (action->trash_bin != nullptr) trash_bin_changed(action->trash_bin, action);
  return GTK_ACTION(action);
}
