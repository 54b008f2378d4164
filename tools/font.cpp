// kibbo-font: the canvas default font as a file of ready glyphs (for the browser build, which
// has no font renderer of its own).
//
//   kibbo-font bake OUT     every glyph of the font KIBBO_FONT names, else IPA P Gothic
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/raster/baked_font.h"
#include "platform/raster/canvas_font.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "bake") != 0) {
        std::fputs("usage: kibbo-font bake OUT\n", stderr);
        return 2;
    }
    const auto bytes = kibbo::raster::BakeFont(kibbo::raster::CanvasFont::Default());
    if (bytes.empty()) {
        std::fputs("kibbo-font: no font loads (KIBBO_FONT or IPA P Gothic)\n", stderr);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "kibbo-font: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
