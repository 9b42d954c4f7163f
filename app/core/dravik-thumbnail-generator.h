// DravikThumbnailGenerator: slow work on files done away from the main
// thread. One worker thread per generator serves a queue of requests,
// newest first: it makes thumbnails with its thumbnail factory, probes the
// pixel size of image files and re-reads file information that is still a
// stub from a fast listing. The results come back to the main thread in
// batches through one low-priority idle, as changes of the DravikFile
// objects concerned, all of one batch inside one freeze of the file-change
// broadcaster, so that views redraw once.
//
// What a delivered request leaves on its target file:
//   the thumbnail under the request's quark (the file owns the pixbuf);
//   a DravikVfsImageMetaData under "dravik-vfs-image-meta-data", valid or
//   not, so its presence means the file was probed;
//   the re-read information, where a reload was due;
// then "changed" is emitted on the target (and on the file, when it is
// another one and its information was replaced).
//
// Main thread only.
#pragma once

#include <glib-object.h>

#include "app/core/dravik-file.h"
#include "vfs/thumbs/dravik-vfs-thumb-factory.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_THUMBNAIL_GENERATOR (dravik_thumbnail_generator_get_type())
G_DECLARE_FINAL_TYPE(DravikThumbnailGenerator, dravik_thumbnail_generator, DRAVIK, THUMBNAIL_GENERATOR,
                     GObject)

// A new generator; FACTORY (a reference is kept) or NULL, and without one
// no thumbnail is ever made.
DravikThumbnailGenerator* dravik_thumbnail_generator_new(DravikVfsThumbFactory* factory);

// Queues FILE for a refresh of its stale information and, for an image, a
// probe of its pixel size. LIMIT is a hint for the queue's length (the
// items a view shows); 0 or less means none.
void dravik_thumbnail_generator_queue_file(DravikThumbnailGenerator* generator, DravikFile* file,
                                           gint limit);
// Queues the making of FILE's thumbnail, delivered to TARGET (NULL: FILE
// itself) under QUARK (0: the thumbnail is not kept).
void dravik_thumbnail_generator_queue_thumbnail(DravikThumbnailGenerator* generator, DravikFile* file,
                                                DravikFile* target, GQuark quark, gint limit);

// For the tests: the files of the waiting requests, newest first (new
// references), and the one being worked on (a new reference) or NULL.
GList* _dravik_thumbnail_generator_list_waiting(DravikThumbnailGenerator* generator,
                                                DravikFile** in_progress);

G_END_DECLS
