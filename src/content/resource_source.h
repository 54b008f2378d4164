#pragma once
// Resource lists and the generated source that builds the program's own resources into it.
//
// A resource list names one resource a line:  TYPE NAME CONVERSION SOURCE [hot=X,Y]
// (the source path relative to the list's folder; blank lines and '#' comments skipped; a TYPE
// that starts with '#' is an integer type such as "#2", so comments need a space or a letter
// after the '#': "# text"). Conversions:
//   raw     the file as it stands
//   bmp8    a PNG as an 8-bit Windows bitmap file, magenta at palette entry 0
//   bmp4    the same in 4 bits (at most 16 colours, magenta first)
//   dib8    a PNG as an 8-bit bitmap resource: the bitmap file without its 14-byte file header
//   cursor  a PNG (with alpha) as a "KCURSOR" picture; hot=X,Y gives the hot spot (default 0,0)
// The same list serves the resource-only module (MDAT.DLL) and the generated source.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kibbo::content {

struct ListedResource {
    std::string Type;
    std::string Name;
    std::vector<uint8_t> Data;
};

// Reads and converts every line. False with every bad line in error (one per line, as
// "LIST:LINE: message"), resources then incomplete.
bool ReadResourceList(const std::string& listPath, std::vector<ListedResource>& resources, std::string& error);

// Converts one source file's bytes by the conversion name. hotX/hotY are used by "cursor" only.
bool ConvertResource(std::string_view conversion, std::span<const uint8_t> source, int32_t hotX, int32_t hotY,
                     std::vector<uint8_t>& data, std::string& error);

// A C++ source file that defines kibbo::platform::RegisterBuiltInResources(), which registers every
// resource with platform::RegisterProgramResource under its type and name. The text depends on
// the resources only, so two builds give the same file. False for a type or name that is empty
// or holds bytes outside printable ASCII.
bool WriteResourceSource(std::span<const ListedResource> resources, std::string_view origin, std::string& source,
                         std::string& error);

}  // namespace kibbo::content
