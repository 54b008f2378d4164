// The content archive: its table and every entry, each read as the game reads it (pictures by
// their tag through the picture loaders). The archive reader takes a file, so each input is
// written to one temporary file first.
#include <unistd.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "archive/qaf.h"
#include "graphics/bitmap_x.h"

namespace {

const std::string& ArchivePath() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/kibbo-fuzz-qaf-XXXXXX";
        const int fd = ::mkstemp(name.data());
        if (fd < 0) std::abort();
        ::close(fd);
        std::atexit([] { ::unlink(ArchivePath().c_str()); });
        return name;
    }();
    return path;
}

void WriteInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(ArchivePath().c_str(), "wb");
    if (!file) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteInput(data, size);
    const kibbo::TQAF archive(ArchivePath());
    if (!archive.IsOpen()) return 0;
    // Far more entries than a real archive holds say nothing new; the table itself was read.
    const int32_t count = std::min<int32_t>(archive.EntryCount(), 64);
    for (int32_t i = 0; i < count; ++i) {
        const kibbo::TQAFEntry& entry = archive.Entries()[size_t(i)];
        const std::string name(entry.Name, strnlen(entry.Name, sizeof entry.Name));
        int32_t index = 0;
        archive.FindEntry(name, index);
        if (auto bytes = archive.LoadEntry(name)) {
            uint8_t head[8] = {};
            archive.ReadEntryByIndex(i, head);
        }
        kibbo::TBitmapX picture(&archive, name);
    }
    return 0;
}
