// DravikClipboardManager: files on the display's CLIPBOARD selection, to be
// copied or moved by a paste. One manager per display; it speaks the
// "x-special/gnome-copied-files" target ("copy" or "cut", then a URI list)
// that other file managers understand, and offers the bare URI list as
// "UTF8_STRING" for text programs. "can-paste" follows whoever owns the
// clipboard; "changed" is emitted after every look at its targets.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"
#include "vfs/paths/dravik-vfs-path.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_CLIPBOARD_MANAGER (dravik_clipboard_manager_get_type())
#define DRAVIK_CLIPBOARD_MANAGER(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_CLIPBOARD_MANAGER, DravikClipboardManager))
#define DRAVIK_CLIPBOARD_MANAGER_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_CLIPBOARD_MANAGER, DravikClipboardManagerClass))
#define DRAVIK_IS_CLIPBOARD_MANAGER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_CLIPBOARD_MANAGER))
#define DRAVIK_IS_CLIPBOARD_MANAGER_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_CLIPBOARD_MANAGER))
#define DRAVIK_CLIPBOARD_MANAGER_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_CLIPBOARD_MANAGER, DravikClipboardManagerClass))

typedef struct _DravikClipboardManager DravikClipboardManager;
typedef struct _DravikClipboardManagerClass DravikClipboardManagerClass;

struct _DravikClipboardManager {
  GObject parent;

  GtkClipboard* clipboard;  // one reference
  gboolean can_paste;
  GdkAtom copied_files_atom;
  gboolean files_cutted;
  GList* files;  // DravikFile references, last given first
  gulong owner_change_id;
};

struct _DravikClipboardManagerClass {
  GObjectClass parent_class;

  void (*changed)(DravikClipboardManager* manager);
};

GType dravik_clipboard_manager_get_type(void) G_GNUC_CONST;

// The display's manager with a new reference, made on first use.
DravikClipboardManager* dravik_clipboard_manager_get_for_display(GdkDisplay* display);

gboolean dravik_clipboard_manager_get_can_paste(DravikClipboardManager* manager);
// The files were cut and FILE is one of them.
gboolean dravik_clipboard_manager_has_cut_file(DravikClipboardManager* manager, DravikFile* file);

// Take the clipboard over for FILES (a list of DravikFile, not taken).
void dravik_clipboard_manager_copy_files(DravikClipboardManager* manager, GList* files);
void dravik_clipboard_manager_cut_files(DravikClipboardManager* manager, GList* files);

// Pastes into TARGET_PATH once the clipboard's content arrives; WIDGET
// (may be NULL) is the parent of the dialogs, NEW_FILES (may be NULL) gets
// the new paths; LINKS makes symbolic links in place of copies or moves.
void dravik_clipboard_manager_paste_files(DravikClipboardManager* manager, DravikVfsPath* target_path,
                                          GtkWidget* widget, GClosure* new_files, gboolean links);

// Internal steps, shared with the tests and the probe.

// Reads pasted text of LENGTH bytes: the URI list after a "copy" or "cut"
// header (any case, LF or CRLF; none means copy). NULL with *CUT unset
// when nothing usable is there.
GList* _dravik_clipboard_manager_parse(const gchar* data, gint length, gboolean* cut);

G_END_DECLS
