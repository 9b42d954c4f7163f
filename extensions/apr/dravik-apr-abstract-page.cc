#include "extensions/apr/dravik-apr-abstract-page.h"

#include "config/kal-check.h"
#include "extensions/apr/dravik-apr-private.h"

namespace {

enum { PROP_0, PROP_FILE };

enum { FILE_CHANGED, LAST_SIGNAL };

guint page_signals[LAST_SIGNAL];

void file_changed(DravikxFileInfo* file, DravikAprAbstractPage* abstract_page) {
  g_signal_emit(abstract_page, page_signals[FILE_CHANGED], 0, file);
}

}  // namespace

DRAVIK_DEFINE_DYNAMIC_TYPE(DravikAprAbstractPage, dravik_apr_abstract_page, DRAVIKX_TYPE_PROPERTY_PAGE,
                       G_TYPE_FLAG_ABSTRACT)

static void dravik_apr_abstract_page_init(DravikAprAbstractPage*) {}

static void dravik_apr_abstract_page_dispose(GObject* object) {
  dravik_apr_abstract_page_set_file(DRAVIK_APR_ABSTRACT_PAGE(object), nullptr);
  G_OBJECT_CLASS(dravik_apr_abstract_page_parent_class)->dispose(object);
}

static void dravik_apr_abstract_page_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_FILE:
      g_value_set_object(value, dravik_apr_abstract_page_get_file(DRAVIK_APR_ABSTRACT_PAGE(object)));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_apr_abstract_page_set_property(GObject* object, guint id, const GValue* value,
                                                  GParamSpec* pspec) {
  switch (id) {
    case PROP_FILE:
      dravik_apr_abstract_page_set_file(DRAVIK_APR_ABSTRACT_PAGE(object),
                                        static_cast<DravikxFileInfo*>(g_value_get_object(value)));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_apr_abstract_page_class_init(DravikAprAbstractPageClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = dravik_apr_abstract_page_dispose;
  gobject_class->get_property = dravik_apr_abstract_page_get_property;
  gobject_class->set_property = dravik_apr_abstract_page_set_property;
  klass->file_changed = nullptr;

  g_object_class_install_property(gobject_class, PROP_FILE,
                                  g_param_spec_object("file", "file", "file", DRAVIKX_TYPE_FILE_INFO,
                                                      GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
  page_signals[FILE_CHANGED] =
      g_signal_new("file-changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST,
                   G_STRUCT_OFFSET(DravikAprAbstractPageClass, file_changed), nullptr, nullptr,
                   g_cclosure_marshal_VOID__OBJECT, G_TYPE_NONE, 1, DRAVIKX_TYPE_FILE_INFO);
}

DravikxFileInfo* dravik_apr_abstract_page_get_file(DravikAprAbstractPage* abstract_page) {
  kal_return_val_if_fail(DRAVIK_APR_IS_ABSTRACT_PAGE (abstract_page), NULL);
  return abstract_page->file;
}

void dravik_apr_abstract_page_set_file(DravikAprAbstractPage* abstract_page, DravikxFileInfo* file) {
  kal_return_if_fail(DRAVIK_APR_IS_ABSTRACT_PAGE (abstract_page));
  kal_return_if_fail(file == NULL || DRAVIKX_IS_FILE_INFO (file));
  if (abstract_page->file == file) return;

  if (abstract_page->file != nullptr) {
    g_signal_handler_disconnect(abstract_page->file, abstract_page->changed_handler);
    abstract_page->changed_handler = 0;
    g_object_unref(abstract_page->file);
  }
  abstract_page->file = file;
  if (file != nullptr) {
    abstract_page->changed_handler = g_signal_connect(file, "changed", G_CALLBACK(file_changed), abstract_page);
    g_object_ref(file);
    file_changed(file, abstract_page);
  }
  g_object_notify(G_OBJECT(abstract_page), "file");
}
