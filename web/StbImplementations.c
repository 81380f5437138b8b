/* The implementations of the stb functions the engine calls (image decoding for textures, PNG writing for
   pictures of frames). On the desktop they come from the system's stb library; a page has none, so they
   are compiled here from the system's stb headers. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
