// The browser build compiles stb's picture writer, which the renderer calls
// for screenshots, where the desktop links Debian's stb (the font functions
// are compiled with the interface's atlas on both).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
