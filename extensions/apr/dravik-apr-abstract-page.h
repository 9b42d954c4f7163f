// DravikAprAbstractPage: the base of the advanced property pages. It holds
// the shown file and emits "file-changed" when the file is set and after
// every change of it; the pages fill their widgets in that signal's class
// handler.
#pragma once

#include <gtk/gtk.h>

#include "extensions-api/dravikx-file-info.h"
#include "extensions-api/dravikx-property-page.h"
#include "extensions-api/dravikx-provider-plugin.h"

G_BEGIN_DECLS

#define DRAVIK_APR_TYPE_ABSTRACT_PAGE (dravik_apr_abstract_page_get_type())
#define DRAVIK_APR_ABSTRACT_PAGE(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_APR_TYPE_ABSTRACT_PAGE, DravikAprAbstractPage))
#define DRAVIK_APR_ABSTRACT_PAGE_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_APR_TYPE_ABSTRACT_PAGE, DravikAprAbstractPageClass))
#define DRAVIK_APR_IS_ABSTRACT_PAGE(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_APR_TYPE_ABSTRACT_PAGE))
#define DRAVIK_APR_ABSTRACT_PAGE_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_APR_TYPE_ABSTRACT_PAGE, DravikAprAbstractPageClass))

typedef struct _DravikAprAbstractPage DravikAprAbstractPage;
typedef struct _DravikAprAbstractPageClass DravikAprAbstractPageClass;

struct _DravikAprAbstractPageClass {
  DravikxPropertyPageClass parent_class;

  // The class handler of "file-changed".
  void (*file_changed)(DravikAprAbstractPage* abstract_page, DravikxFileInfo* file);
};

struct _DravikAprAbstractPage {
  DravikxPropertyPage parent_instance;

  DravikxFileInfo* file;
  gulong changed_handler;
};

GType dravik_apr_abstract_page_get_type(void) G_GNUC_CONST;
void dravik_apr_abstract_page_register_type(DravikxProviderPlugin* plugin);

// The shown file (owned by the page), or NULL.
DravikxFileInfo* dravik_apr_abstract_page_get_file(DravikAprAbstractPage* abstract_page);
void dravik_apr_abstract_page_set_file(DravikAprAbstractPage* abstract_page, DravikxFileInfo* file);

G_END_DECLS
