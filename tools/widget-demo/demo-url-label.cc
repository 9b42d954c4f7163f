// The URL label: links in markup. Each activation prints "url ADDRESS";
// nothing is opened (the demo installs no opener).
#include "tools/widget-demo/demo.h"
#include "widgets/ruk-url-label.h"

namespace {

// Shows a label with links and passes each activated address to the event output. The build
// function takes the markup from --markup or falls back to a sample, and connects the handler to
// the label.
void on_url_activated(RukUrlLabel*, const gchar* url, gpointer) { kal::demo::report("url\t%s", url); }

GtkWidget* build(const kal::demo::Options& options) {
  GtkWidget* box = gtk_vbox_new(FALSE, 12);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  // The sample covers a scheme without a host, an address with a blank, and bold text nested in a
  // link. The ampersand is written as an entity because this is markup.
  std::string markup = options.get(
      "markup",
      "<a href=\"volman-config:\">Configure</a> the management of removable drives\n"
      "and media, or read <a href=\"http://example.org/a b?x=1&amp;y=2\">the <b>manual</b></a>.");
  GtkWidget* label = ruk_url_label_new();
  ruk_url_label_set_markup(RUK_URL_LABEL(label), markup.c_str());
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
  g_signal_connect(label, "url-activated", G_CALLBACK(on_url_activated), nullptr);
  gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
  // Greys out the label itself; the box around it stays sensitive.
  if (options.get_bool("insensitive")) gtk_widget_set_sensitive(label, FALSE);
  return box;
}

}  // namespace

KAL_DEMO_PAGE("url-label", "[--markup=TEXT] [--insensitive]", build);
