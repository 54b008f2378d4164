#pragma once
// The program's own resources (the font strips, the cursors, the probe wave, the logo) are built
// into the programs by a generated source file (library kibbo_program_resources). Calling this
// once at start-up, before anything looks a resource up, registers them with ProgramModule().
// Only the two game programs link the generated file: tests register what they need themselves.

namespace kibbo::platform {

void RegisterBuiltInResources();

}  // namespace kibbo::platform
