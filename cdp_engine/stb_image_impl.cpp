// Debian's stb_image, compiled once: JPEG for screencast frames, PNG for the
// captures of transparent views.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>
