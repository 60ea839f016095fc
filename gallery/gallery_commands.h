// gallery_commands.h - the Gallery command ("C:Gallery").
#pragma once

// Browses the drawing library named by "Gallery.txt" and posts the insert of
// the chosen drawing to the host.
void GalleryCommand();
