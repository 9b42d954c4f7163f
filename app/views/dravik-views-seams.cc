#include "app/views/dravik-views-seams.h"

namespace {

GList* cut_files = nullptr;  // one reference each

}  // namespace

gboolean _dravik_views_seam_file_is_cut(GdkDisplay*, DravikFile* file) {
  return g_list_find(cut_files, file) != nullptr;
}

void _dravik_views_seam_set_cut_files(GList* files) {
  dravik_file_list_free(cut_files);
  cut_files = g_list_copy(files);
  for (GList* lp = cut_files; lp != nullptr; lp = lp->next) g_object_ref(lp->data);
}
