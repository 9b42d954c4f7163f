// dnd-peer: a small GTK 2 window with a drag source on the left and a drop
// target on the right, for driving drag and drop against another program.
//
//   dnd-peer uris URI...           drags the URI list
//   dnd-peer xds NAME [S|F]        drags a document to save as NAME; it is
//                                  written to the URI the target hands back,
//                                  and the answer is S (saved) or F (failed)
//   dnd-peer xds-raw HEX TYPE FORMAT [S|F]
//                                  the same with the name's bytes in hex and
//                                  the property's type and format as given
//   dnd-peer link URL NAME         drags a browser's link ("text/uri-list"
//                                  with URL and "_NETSCAPE_URL")
//
// It prints "ready\tSX\tSY\tTX\tTY" (the middles of the source and the
// target in root coordinates) once shown; per drop onto its target
// "drop\tTARGETS\tACTION" and "data\tTEXT"; for a direct save "xds\tURI"
// and, when the drag ends, "xds-after\tTEXT" (the property then), then "end";
// "get\tTARGET" each time a target asks for the dragged data;
// every line is flushed at once.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Turns the command line into one global record, shows two buttons and leaves the rest to GTK
// callbacks run by the main loop. The mode decides which targets the source button offers and how
// it answers a request for data. For a direct save the name goes out in a property of the source
// window, the target puts a URI in its place, and the request for data is then answered with a
// status letter. The target button works apart from the mode: a drop makes it ask for the data,
// and the arrival of the data ends the drag.
enum Mode { URIS, XDS, LINK };

// main fills this in before the main loop starts; the callbacks only read it.
struct Peer {
  Mode mode = URIS;
  std::string uris;
  std::string xds_name;
  std::string xds_type = "text/plain";
  // Bits per element. main lets through 8, 16 and 32 only, which keeps the divisor in source_begin
  // from being zero.
  gint xds_format = 8;
  // The answer to give if the URI can be read. An S still turns into F when the file cannot be
  // written.
  char xds_answer = 'S';
  std::string url;
  std::string link_name;
  GtkWidget* source = nullptr;
  GtkWidget* target = nullptr;
};

Peer peer;

// Keeps a printed record on one line, with tabs left to separate its fields. The three bytes a,
// CR, LF come out as the five characters a\r\n, and a backslash is doubled so that it cannot be
// mistaken for an escape. The length is passed in because the data may hold zero bytes.
std::string escaped(const gchar* text, gint length) {
  std::string out;
  for (gint i = 0; i < length; ++i) {
    char c = text[i];
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c == '\0') out += "\\0";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

// Expects a single action; a mask of several matches no case and gives "none".
const char* action_name(GdkDragAction action) {
  switch (action) {
    case GDK_ACTION_COPY: return "copy";
    case GDK_ACTION_MOVE: return "move";
    case GDK_ACTION_LINK: return "link";
    case GDK_ACTION_ASK: return "ask";
    case GDK_ACTION_PRIVATE: return "private";
    default: return "none";
  }
}

GdkAtom atom(const char* name) { return gdk_atom_intern(name, FALSE); }

void source_begin(GtkWidget*, GdkDragContext* context, gpointer) {
  if (peer.mode != XDS) return;
  // Set at the start of the drag so that the name is there before a target looks for it. The last
  // argument counts elements, not bytes: 6 bytes at format 16 make 6 / (16 / 8) = 3.
  gdk_property_change(gdk_drag_context_get_source_window(context), atom("XdndDirectSave0"), atom(peer.xds_type.c_str()),
                      peer.xds_format, GDK_PROP_MODE_REPLACE,
                      reinterpret_cast<const guchar*>(peer.xds_name.data()),
                      gint(peer.xds_name.size() / (peer.xds_format / 8)));
}

// Saves the document where the target said and answers S, F or E.
void xds_answer(GdkDragContext* context, GtkSelectionData* data) {
  GdkAtom type = GDK_NONE;
  gint format = 0, length = 0;
  guchar* bytes = nullptr;
  // E stands when the property is missing, empty or not of type text/plain.
  char answer = 'E';
  if (gdk_property_get(gdk_drag_context_get_source_window(context), atom("XdndDirectSave0"), atom("text/plain"), 0,
                       4096, FALSE, &type, &format, &length, &bytes) &&
      length > 0) {
    std::string uri(reinterpret_cast<char*>(bytes), gsize(length));
    std::printf("xds\t%s\n", escaped(uri.data(), gint(uri.size())).c_str());
    std::fflush(stdout);
    answer = peer.xds_answer;
    // Any other answer is sent without writing a file. If the target left the bare name in the
    // property, it does not convert from a URI, and S becomes F.
    if (answer == 'S') {
      gchar* file = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
      if (!file || !g_file_set_contents(file, "saved by dnd-peer\n", -1, nullptr)) answer = 'F';
      g_free(file);
    }
  }
  g_free(bytes);
  gtk_selection_data_set(data, atom("XdndDirectSave0"), 8, reinterpret_cast<const guchar*>(&answer), 1);
}

void source_data_get(GtkWidget*, GdkDragContext* context, GtkSelectionData* data, guint info, guint, gpointer) {
  gchar* target_name = gdk_atom_name(gtk_selection_data_get_target(data));
  std::printf("get\t%s\n", target_name);
  std::fflush(stdout);
  g_free(target_name);
  std::string text;
  if (peer.mode == URIS) {
    text = peer.uris;
  } else if (peer.mode == LINK) {
    // info is the number given to the target entry in main, and 2 is "_NETSCAPE_URL": address,
    // newline, name. The URI list form is the address alone, ended by CR LF.
    text = info == 2 ? peer.url + "\n" + peer.link_name : peer.url + "\r\n";
  } else {
    xds_answer(context, data);
    // xds_answer has already set the selection data, so the common call below must not replace it.
    return;
  }
  gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8, reinterpret_cast<const guchar*>(text.data()),
                         gint(text.size()));
}

void source_end(GtkWidget*, GdkDragContext* context, gpointer) {
  if (peer.mode == XDS) {
    // What the target left in the property after the answer.
    GdkAtom type = GDK_NONE;
    gint format = 0, length = 0;
    guchar* bytes = nullptr;
    // GDK_NONE accepts a property of any type here, unlike the read in xds_answer. If the property
    // is gone, no "xds-after" line is printed and "end" follows directly.
    if (gdk_property_get(gdk_drag_context_get_source_window(context), atom("XdndDirectSave0"), GDK_NONE, 0, 4096,
                         FALSE, &type, &format, &length, &bytes))
      std::printf("xds-after\t%s\n", escaped(reinterpret_cast<gchar*>(bytes), length).c_str());
    g_free(bytes);
  }
  std::printf("end\n");
  std::fflush(stdout);
}

// The target is set up without GTK's default drop handling, so this handler has to fetch the data
// itself and see that the drag is finished, also when no offered target suits. TRUE tells GTK that
// the drop was taken care of in either case.
gboolean target_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer) {
  std::string targets;
  for (GList* l = gdk_drag_context_list_targets(context); l; l = l->next) {
    gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(l->data));
    if (!targets.empty()) targets += ",";
    targets += name;
    g_free(name);
  }
  std::printf("drop\t%s\t%s\n", targets.c_str(), action_name(gdk_drag_context_get_selected_action(context)));
  std::fflush(stdout);
  GdkAtom target = gtk_drag_dest_find_target(widget, context, nullptr);
  if (target == GDK_NONE) {
    gtk_drag_finish(context, FALSE, FALSE, time);
    return TRUE;
  }
  // The data comes later, in target_data, which then finishes the drag.
  gtk_drag_get_data(widget, context, target, time);
  return TRUE;
}

void target_data(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint time,
                 gpointer) {
  gint length = gtk_selection_data_get_length(data);
  const auto* bytes = reinterpret_cast<const gchar*>(gtk_selection_data_get_data(data));
  std::printf("data\t%s\n", length > 0 ? escaped(bytes, length).c_str() : "");
  std::fflush(stdout);
  // A failed transfer has a negative length and counts as unsuccessful, like an empty one. The
  // first FALSE-valued argument means the source is not asked to delete its data, even for a move.
  gtk_drag_finish(context, length > 0, FALSE, time);
}

// A button draws in its parent's window, so its allocation is added to that window's origin. With
// the origin at 700, 600 and a source of 150 by 100 at 0, 0, the middle is 775, 650. Returning
// FALSE makes the timer run once.
gboolean report_ready(gpointer) {
  gint sx = 0, sy = 0, tx = 0, ty = 0;
  GtkAllocation s, t;
  gtk_widget_get_allocation(peer.source, &s);
  gtk_widget_get_allocation(peer.target, &t);
  gdk_window_get_origin(gtk_widget_get_window(peer.source), &sx, &sy);
  gdk_window_get_origin(gtk_widget_get_window(peer.target), &tx, &ty);
  std::printf("ready\t%d\t%d\t%d\t%d\n", sx + s.x + s.width / 2, sy + s.y + s.height / 2, tx + t.x + t.width / 2,
              ty + t.y + t.height / 2);
  std::fflush(stdout);
  return FALSE;
}

// Takes two digits at a time, so "612f" gives the bytes of "a/" and an odd last digit is dropped.
// Digits that are not hex read as zero.
std::string from_hex(const char* hex) {
  std::string out;
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
    char byte[3] = {hex[i], hex[i + 1], 0};
    out += char(std::strtol(byte, nullptr, 16));
  }
  return out;
}

int usage() {
  std::fprintf(stderr,
               "usage: dnd-peer uris URI... | xds NAME [S|F] | xds-raw HEX TYPE FORMAT [S|F] | link URL NAME\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "dnd-peer: cannot open the display\n");
    return 1;
  }
  if (argc < 3) return usage();
  std::string mode = argv[1];
  GtkTargetEntry uri_target = {const_cast<gchar*>("text/uri-list"), 0, 0};
  GtkTargetEntry xds_target = {const_cast<gchar*>("XdndDirectSave0"), 0, 1};
  GtkTargetEntry url_target = {const_cast<gchar*>("_NETSCAPE_URL"), 0, 2};
  GtkTargetEntry sources[2];
  gint n_sources = 0;
  if (mode == "uris") {
    peer.mode = URIS;
    for (int i = 2; i < argc; ++i) peer.uris += std::string(argv[i]) + "\r\n";
    sources[n_sources++] = uri_target;
  } else if (mode == "xds" || mode == "xds-raw") {
    peer.mode = XDS;
    // Index of the optional answer: 3 after "xds NAME", 5 after "xds-raw HEX TYPE FORMAT".
    int next = 3;
    if (mode == "xds") {
      peer.xds_name = argv[2];
    } else {
      if (argc < 5) return usage();
      peer.xds_name = from_hex(argv[2]);
      peer.xds_type = argv[3];
      peer.xds_format = std::atoi(argv[4]);
      if (peer.xds_format != 8 && peer.xds_format != 16 && peer.xds_format != 32) return usage();
      next = 5;
    }
    if (argc > next) peer.xds_answer = argv[next][0];
    sources[n_sources++] = xds_target;
  } else if (mode == "link") {
    if (argc != 4) return usage();
    peer.mode = LINK;
    peer.url = argv[2];
    peer.link_name = argv[3];
    sources[n_sources++] = uri_target;
    sources[n_sources++] = url_target;
  } else {
    return usage();
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "dnd-peer");
  gtk_window_move(GTK_WINDOW(window), 700, 600);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GtkWidget* box = gtk_hbox_new(TRUE, 8);
  gtk_container_add(GTK_CONTAINER(window), box);
  peer.source = gtk_button_new_with_label("drag me");
  peer.target = gtk_button_new_with_label("drop here");
  gtk_widget_set_size_request(peer.source, 150, 100);
  gtk_widget_set_size_request(peer.target, 150, 100);
  gtk_box_pack_start(GTK_BOX(box), peer.source, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), peer.target, TRUE, TRUE, 0);

  const GdkDragAction actions =
      GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK | GDK_ACTION_ASK);
  gtk_drag_source_set(peer.source, GdkModifierType(GDK_BUTTON1_MASK | GDK_BUTTON2_MASK), sources, n_sources, actions);
  g_signal_connect(peer.source, "drag-begin", G_CALLBACK(source_begin), nullptr);
  g_signal_connect(peer.source, "drag-data-get", G_CALLBACK(source_data_get), nullptr);
  g_signal_connect(peer.source, "drag-end", G_CALLBACK(source_end), nullptr);

  GtkTargetEntry dests[] = {uri_target, url_target, {const_cast<gchar*>("UTF8_STRING"), 0, 3}};
  gtk_drag_dest_set(peer.target, GtkDestDefaults(GTK_DEST_DEFAULT_MOTION | GTK_DEST_DEFAULT_HIGHLIGHT), dests,
                    G_N_ELEMENTS(dests), actions);
  g_signal_connect(peer.target, "drag-drop", G_CALLBACK(target_drop), nullptr);
  g_signal_connect(peer.target, "drag-data-received", G_CALLBACK(target_data), nullptr);

  gtk_widget_show_all(window);
  // The positions can be asked for only once the windows exist, and the delay gives the window
  // time to be placed.
  g_timeout_add(300, report_ready, nullptr);
  gtk_main();
  return 0;
}
