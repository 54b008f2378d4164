// kibbo-res: resources from a resource list.
//
//   kibbo-res module LIST OUT      a resource-only module (MDAT.DLL)
//   kibbo-res source LIST OUT.cpp  the C++ source that builds the resources into the program
//
// A list line is: TYPE NAME CONVERSION SOURCE [hot=X,Y]; conversions raw, bmp8, bmp4, dib8 and
// cursor (see src/content/resource_source.h). Either output is the same for the same list and
// sources.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/pe_writer.h"
#include "content/png_io.h"
#include "content/resource_source.h"

namespace {

using namespace kibbo::content;

int Fail(const std::string& message) {
    std::fprintf(stderr, "kibbo-res: %s\n", message.c_str());
    return 1;
}

int Module(const std::string& list, const std::string& out) {
    std::vector<ListedResource> listed;
    std::string error;
    if (!ReadResourceList(list, listed, error)) return Fail(error);
    std::vector<ModuleResource> resources;
    for (ListedResource& r : listed) resources.push_back({r.Type, r.Name, DefaultResourceLanguage, std::move(r.Data)});
    std::vector<uint8_t> bytes;
    if (!BuildResourceModule(resources, bytes, error)) return Fail(list + ": " + error);
    if (!WriteWholeFile(out, bytes, error)) return Fail(error);
    return 0;
}

int Source(const std::string& list, const std::string& out) {
    std::vector<ListedResource> listed;
    std::string error;
    if (!ReadResourceList(list, listed, error)) return Fail(error);
    std::string text;
    // The list's own name only, so the text does not depend on where the tree lies.
    if (!WriteResourceSource(listed, std::filesystem::path(list).filename().string(), text, error))
        return Fail(list + ": " + error);
    if (!WriteWholeFile(out, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error))
        return Fail(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "module") return Module(args[1], args[2]);
    if (args.size() == 3 && args[0] == "source") return Source(args[1], args[2]);
    std::fputs("usage: kibbo-res module LIST OUT\n       kibbo-res source LIST OUT.cpp\n", stderr);
    return 2;
}
