// kibbo-qaf: content archives (KIBBO.QAF): list, extract, pack.
//
//   kibbo-qaf list ARCHIVE
//   kibbo-qaf extract ARCHIVE NAME OUT     one entry into the file OUT
//   kibbo-qaf extract ARCHIVE DIR          every entry into DIR, with a manifest to pack them again
//   kibbo-qaf pack MANIFEST OUT
//
// A manifest line is: entry name, type tag ("-" for none), source file (the rest of the line,
// relative to the manifest's folder). Blank lines and lines starting with '#' are skipped.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "archive/qaf.h"
#include "content/archive_writer.h"
#include "content/bmp_writer.h"
#include "content/png_io.h"
#include "content/vx_encode.h"

namespace {

using namespace kibbo;
using namespace kibbo::content;
namespace fs = std::filesystem;

constexpr const char* Usage =
    "usage: kibbo-qaf list ARCHIVE\n"
    "       kibbo-qaf extract ARCHIVE NAME OUT\n"
    "       kibbo-qaf extract ARCHIVE DIR\n"
    "       kibbo-qaf pack MANIFEST OUT\n";

// ExtractAll puts this name in its set of used names before it looks at an entry, so an entry that
// would come out under the same file name gets "~2" appended and the manifest is not overwritten.
constexpr const char* ManifestName = "qaf-manifest.txt";

// Returns 1 so that a command can report and end in one statement; main answers a wrong command
// line with 2 instead.
int Fail(const std::string& message) {
    std::fprintf(stderr, "kibbo-qaf: %s\n", message.c_str());
    return 1;
}

// The stored bytes of a fixed-size field up to its first zero.
std::string FieldText(const char* field, size_t size) {
    // The bound is tested before the byte, so a field filled to its last byte, with no zero in it,
    // is not read past its end.
    size_t length = 0;
    while (length < size && field[length] != 0) ++length;
    return std::string(field, length);
}

// Printable ASCII as it stands, every other byte as \xNN.
std::string Shown(std::string_view text) {
    std::string shown;
    // Room for the backslash, the x, two hex digits and the closing zero.
    char escape[5];
    for (unsigned char c : text) {
        // The loop variable is unsigned so that bytes from 0x80 up compare as large values and
        // print as two digits. The backslash is escaped too, which keeps the output unambiguous: a
        // newline byte shows as \x0A, a real backslash as \x5C.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            shown += char(c);
        } else {
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            shown += escape;
        }
    }
    return shown;
}

// A file name that stays inside the folder whatever the entry name holds: path separators,
// control and non-ASCII bytes become '_', and "." and ".." (or nothing) get a leading '_'.
std::string SafeFileName(std::string_view name) {
    std::string safe;
    // One byte gives one character, so different names can end up equal: "a/b" and "a_b" both
    // become "a_b". ExtractAll tells such names apart with a suffix.
    for (unsigned char c : name) safe += (c < 0x20 || c >= 0x7F || c == '/' || c == '\\') ? '_' : char(c);
    if (safe.empty() || safe == "." || safe == "..") safe = "_" + safe;
    return safe;
}

// The TQAF constructor has already tried to open the file; this turns its outcome into a message
// and fetches the size that InsideFile needs. fileSize means something only when the result is
// true.
bool OpenArchive(const std::string& path, const TQAF& archive, int64_t& fileSize, std::string& error) {
    if (!archive.IsOpen()) {
        error = path + ": cannot open the archive: " +
                (archive.OpenError().empty() ? std::string("no such file") : archive.OpenError());
        return false;
    }
    std::error_code code;
    fileSize = int64_t(fs::file_size(path, code));
    if (code) {
        error = path + ": " + code.message();
        return false;
    }
    return true;
}

bool InsideFile(const TQAFEntry& entry, int64_t fileSize) {
    // The sum is taken in 64 bits because two large 32-bit values would overflow: 2147483000 +
    // 1000 is past the 32-bit limit. An entry that ends exactly at the end of the file is inside.
    return entry.Offset >= 0 && entry.Length >= 0 && int64_t(entry.Offset) + entry.Length <= fileSize;
}

int List(const std::string& path) {
    TQAF archive(path);
    int64_t fileSize = 0;
    std::string error;
    if (!OpenArchive(path, archive, fileSize, error)) return Fail(error);
    // A wrong count in the header is a warning and no failure: the entries actually held are still
    // listed and the result stays 0.
    if (archive.StatedEntryCount() != archive.EntryCount())
        std::fprintf(stderr, "kibbo-qaf: %s: the header counts %d entries, the file holds %d\n", path.c_str(),
                     archive.StatedEntryCount(), archive.EntryCount());
    std::printf("%-16s %-4s %10s %10s\n", "name", "tag", "offset", "length");
    for (const TQAFEntry& entry : archive.Entries()) {
        // Names and tags go through Shown so that control bytes in an archive do not reach the
        // terminal. The widths are minimums, so a long escaped name pushes its row to the right
        // and is not cut.
        std::printf("%-16s %-4s %10d %10d%s\n", Shown(FieldText(entry.Name, sizeof entry.Name)).c_str(),
                    Shown(FieldText(entry.TypeTag, sizeof entry.TypeTag)).c_str(), entry.Offset, entry.Length,
                    InsideFile(entry, fileSize) ? "" : "  (outside the file)");
    }
    return 0;
}

// The range is checked before the buffer is sized, so a damaged length in the table cannot ask for
// a huge allocation. ReadRange is given no separate length: the size set here decides how much is
// read.
bool ReadEntryData(const TQAF& archive, const TQAFEntry& entry, int64_t fileSize, std::vector<uint8_t>& data) {
    if (!InsideFile(entry, fileSize)) return false;
    data.assign(size_t(entry.Length), 0);
    return archive.ReadRange(data, entry.Offset);
}

int ExtractOne(const std::string& path, const std::string& name, const std::string& out) {
    TQAF archive(path);
    int64_t fileSize = 0;
    std::string error;
    if (!OpenArchive(path, archive, fileSize, error)) return Fail(error);
    int32_t index = -1;
    if (!archive.FindEntry(name, index)) return Fail(path + ": no entry named " + Shown(name));
    std::vector<uint8_t> data;
    if (!ReadEntryData(archive, archive.Entries()[size_t(index)], fileSize, data))
        return Fail(path + ": the data of " + Shown(name) + " lies outside the archive");
    // The path comes from the command line and not from the archive, so it is used as given,
    // without SafeFileName or WriteInFolder.
    if (!WriteWholeFile(out, data, error)) return Fail(error);
    return 0;
}

// Creates or replaces a plain file in folder, refusing to follow a link planted under its name.
bool WriteInFolder(const fs::path& folder, const std::string& name, std::span<const uint8_t> data, std::string& error) {
    // The name must already be free of separators, which SafeFileName sees to for entries;
    // O_NOFOLLOW covers just the last part of the path, so the folder itself may be a link.
    const fs::path target = folder / name;
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = target.string() + ": cannot create (" + std::strerror(errno) + ")";
        return false;
    }
    size_t done = 0;
    // write may take fewer bytes than offered, so the loop goes on from what is done; a call
    // interrupted by a signal is repeated. Empty data skips the loop and leaves an empty file.
    while (done < data.size()) {
        const ssize_t wrote = ::write(fd, data.data() + done, data.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // The message is built before close, which could change errno.
            error = target.string() + ": write error (" + std::strerror(errno) + ")";
            ::close(fd);
            return false;
        }
        done += size_t(wrote);
    }
    // Some file systems report a failed write only at close, so its result counts as well.
    if (::close(fd) != 0) {
        error = target.string() + ": write error";
        return false;
    }
    return true;
}

int ExtractAll(const std::string& path, const std::string& folder) {
    TQAF archive(path);
    int64_t fileSize = 0;
    std::string error;
    if (!OpenArchive(path, archive, fileSize, error)) return Fail(error);
    std::error_code code;
    fs::create_directories(folder, code);
    // This test decides, not the result of create_directories, so a folder that already exists is
    // fine.
    if (!fs::is_directory(folder, code)) return Fail(folder + ": cannot create the folder");

    // A skipped entry sets this to 1, but the loop goes on and the manifest is still written,
    // listing the entries that were extracted.
    int status = 0;
    std::set<std::string> used = {ManifestName};
    std::ostringstream manifest;
    manifest << "# Entries of " << fs::path(path).filename().string() << " in table order: name, tag, file.\n";
    for (size_t i = 0; i < archive.Entries().size(); ++i) {
        const TQAFEntry& entry = archive.Entries()[i];
        const std::string name = FieldText(entry.Name, sizeof entry.Name);
        const std::string tag = FieldText(entry.TypeTag, sizeof entry.TypeTag);
        std::string base = SafeFileName(name);
        if (!tag.empty()) {
            // Only the file extension is lowered: an entry X with tag VXC becomes X.vxc, while its
            // manifest line keeps VXC, since tags are compared exactly when packing.
            std::string extension = SafeFileName(tag);
            for (char& c : extension)
                if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            base += "." + extension;
        }
        // Two entries may share a name (only the first is ever read) or a safe name.
        std::string file = base;
        // Three untagged entries named A become A, A~2 and A~3.
        for (int n = 2; used.count(file); ++n) file = base + "~" + std::to_string(n);
        used.insert(file);

        std::vector<uint8_t> data;
        if (!ReadEntryData(archive, entry, fileSize, data)) {
            std::fprintf(stderr, "kibbo-qaf: %s: entry %zu (%s): its data lies outside the archive; skipped\n",
                         path.c_str(), i, Shown(name).c_str());
            status = 1;
            continue;
        }
        if (!WriteInFolder(folder, file, data, error)) {
            std::fprintf(stderr, "kibbo-qaf: %s; skipped\n", error.c_str());
            status = 1;
            continue;
        }
        // A name the manifest cannot carry (a space, a leading '#') is kept as a comment.
        if (name.find_first_of(" \t") != std::string::npos || name.empty() || name[0] == '#') manifest << "# ";
        manifest << Shown(name) << ' ' << (tag.empty() ? "-" : Shown(tag)) << ' ' << file << '\n';
    }
    const std::string text = manifest.str();
    // Written last, when the outcome of each entry is known, and through the same helper, so a
    // link under the manifest's name is refused too.
    if (!WriteInFolder(folder, ManifestName, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                       error))
        return Fail(error);
    return status;
}

bool StartsWith(std::span<const uint8_t> bytes, std::span<const uint8_t> prefix) {
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// The bytes an entry stores for its source: PNG pictures under the picture tags are converted,
// everything else goes in as it stands.
bool EntryData(const std::string& tag, std::vector<uint8_t> source, const std::string& sourceName,
               std::vector<uint8_t>& data, std::string& error) {
    // The content decides, not the extension of the source file.
    const bool png = LooksLikePng(source);
    if (tag == "VXC" || tag == "VXA") {
        if (png) {
            RgbaImage image;
            if (!ReadPng(source, image, error)) {
                error = sourceName + ": " + error;
                return false;
            }
            data = EncodeVX(image, tag == "VXA" ? VXKind::VXA : VXKind::VXC);
            return true;
        }
        // A picture that is already packed passes through unchanged, with either magic under
        // either tag; the tag chooses the encoding only for a PNG.
        if (!StartsWith(source, VXCMagic) && !StartsWith(source, VXAMagic)) {
            error = sourceName + ": tag " + tag + " needs a PNG or a packed picture";
            return false;
        }
    } else if (tag == "BMP" || tag == "VXW") {
        if (png) {
            RgbaImage image;
            if (!ReadPng(source, image, error) || !EncodeBmp24(image, data, error)) {
                error = sourceName + ": " + error;
                return false;
            }
            return true;
        }
        if (!LooksLikeBmp(source)) {
            error = sourceName + ": tag " + tag + " needs a Windows bitmap or a PNG";
            return false;
        }
    }
    // Reached by packed pictures, bitmaps and sources under other tags or none, so a PNG with no
    // picture tag is stored as PNG bytes.
    data = std::move(source);
    return true;
}

// Bad lines are counted and reported while reading goes on, so one run shows them all; the archive
// is written only if there were none.
int Pack(const std::string& manifestPath, const std::string& out) {
    std::ifstream in(manifestPath);
    if (!in) return Fail(manifestPath + ": cannot open the manifest");
    // For a manifest named without a folder this is empty, and sources are then relative to the
    // current folder.
    const fs::path base = fs::path(manifestPath).parent_path();
    ArchiveWriter writer;
    std::string line;
    int lineNumber = 0;
    int errors = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string where = manifestPath + ":" + std::to_string(lineNumber) + ": ";
        std::istringstream fields(line);
        std::string name, tag;
        if (!(fields >> name) || name[0] == '#') continue;
        std::string source;
        // Skipping the blanks first and then taking the rest of the line lets a file name contain
        // spaces: "X VXC my map.png" gives the source "my map.png". With the tag or file absent,
        // source stays empty and the line is refused below.
        if (fields >> tag) std::getline(fields >> std::ws, source);
        while (!source.empty() && (source.back() == ' ' || source.back() == '\t')) source.pop_back();
        if (source.empty()) {
            std::fprintf(stderr, "kibbo-qaf: %sexpected: NAME TAG FILE\n", where.c_str());
            ++errors;
            continue;
        }
        if (tag == "-") tag.clear();
        for (const char* known : {"VXC", "VXA", "BMP", "VXW"}) {
            // Only a warning: the line is still packed, but EntryData does not recognise such a
            // tag and stores the source unconverted.
            if (tag != known && ArchiveName(tag) == known)
                std::fprintf(stderr, "kibbo-qaf: %swarning: tag %s is not %s; the game compares tags exactly\n",
                             where.c_str(), tag.c_str(), known);
        }
        const std::string sourcePath = (base / source).string();
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> data;
        std::string error;
        // The chain stops at the first step that fails, and error then holds that step's message.
        if (!ReadWholeFile(sourcePath, bytes, error) || !EntryData(tag, std::move(bytes), sourcePath, data, error) ||
            !writer.Add(name, tag, std::move(data), error)) {
            std::fprintf(stderr, "kibbo-qaf: %s%s\n", where.c_str(), error.c_str());
            ++errors;
        }
    }
    // getline also ends the loop on a read error; without this test a half-read manifest would be
    // packed as if it were complete.
    if (in.bad()) return Fail(manifestPath + ": read error");
    if (errors != 0) return Fail(std::to_string(errors) + " bad manifest line(s); " + out + " not written");
    std::string error;
    if (!writer.WriteFile(out, error)) return Fail(error);
    return 0;
}

}  // namespace

// The number of arguments tells the two forms of extract apart: four for a single entry, three for
// the whole archive.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "list") return List(args[1]);
    if (args.size() == 4 && args[0] == "extract") return ExtractOne(args[1], args[2], args[3]);
    if (args.size() == 3 && args[0] == "extract") return ExtractAll(args[1], args[2]);
    if (args.size() == 3 && args[0] == "pack") return Pack(args[1], args[2]);
    std::fputs(Usage, stderr);
    return 2;
}
