// The program's own resources for whole-program tests. The game programs link the generated
// resources of the default content; a test program registers the few its runs show instead: the
// opening logo, so that the opening plays as in the game. Everything else falls back to what
// the program draws itself (cursors, the probe wave).
#include <span>
#include <vector>

#include "content/fixtures.h"
#include "platform/builtin_resources.h"
#include "platform/module_resources.h"
#include "support/test_content.h"

namespace kibbo::platform {

void RegisterBuiltInResources() {
    // A bitmap resource is the bitmap file without its 14-byte file header.
    static const std::vector<uint8_t> logo = [] {
        const std::vector<uint8_t> file = content::MakeBmp(640, 144, 24, [](int32_t x, int32_t y) {
            return x / 40 % 2 == y / 36 % 2 ? testing::LogoColour : TColor(0x102040);
        });
        return std::vector<uint8_t>(file.begin() + 14, file.end());
    }();
    RegisterProgramResource("#2", "LOGO", logo);
}

}  // namespace kibbo::platform
