/*
 * Adds a stage to a content folder and has an external packer rebuild the archive from it.
 * PackStage first reads the manifest and the stage count and refuses bad input before anything is
 * written. It then records the old bytes of each file it is about to touch, writes the map,
 * manifest, count and scene byte, and runs the packer on the new manifest. From the first write
 * on, each failure path calls Restore with that record, so a new write needs its own entry in
 * saved beforehand.
 */
#include "studio/stage_pack.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "base/byte_order.h"
#include "platform/save_file.h"
#include "board/stage_map.h"

// POSIX leaves this declaration to the program. It has to stay outside the namespace to name the C
// library's variable.
extern char** environ;

namespace kibbo::studio {

namespace fs = std::filesystem;

namespace {

constexpr const char* ManifestName = "qaf-manifest.txt";

struct ManifestLine {
    std::string Name;
    std::string Source;  // relative to the manifest's folder
};

std::optional<std::vector<uint8_t>> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each entry is a name, a tag and a source, parted by white space. The source runs to the end of
// the line, so it may contain spaces. Blank lines, lines starting with '#' and lines with a name
// alone are skipped; the tag is read but not kept.
std::vector<ManifestLine> ReadManifest(const std::string& text) {
    std::vector<ManifestLine> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream fields(line);
        ManifestLine entry;
        std::string tag;
        if (!(fields >> entry.Name) || entry.Name[0] == '#' || !(fields >> tag)) continue;
        std::getline(fields >> std::ws, entry.Source);
        // Names are stored in upper case, so lookups such as "STAGENUM" match however the manifest
        // spells them.
        for (char& c : entry.Name) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        lines.push_back(entry);
    }
    return lines;
}

// Runs the packer and waits for it; true when it ended with status 0.
bool RunPacker(const std::string& packer, const std::string& manifest, const std::string& out) {
    std::vector<std::string> args = {packer, "pack", manifest, out};
    // The pointers refer to the strings in args, which must stay alive and unchanged until the
    // spawn; the null pointer ends the list.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, packer.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What a failed pack must put back.
struct Saved {
    fs::path Path;
    std::optional<std::vector<uint8_t>> Bytes;  // nullopt: the file was not there
};

// Files that were never reached are simply given the bytes they already had, so the caller need
// not track how far the writes got.
void Restore(const std::vector<Saved>& saved) {
    for (const Saved& s : saved) {
        std::error_code ec;
        if (s.Bytes) {
            platform::ReplaceFile(s.Path.string(), *s.Bytes);
        } else {
            fs::remove(s.Path, ec);
        }
    }
}

}  // namespace

PackResult PackStage(const StageFile& stage, const std::string& contentDir, const std::string& archive,
                     const std::string& packer) {
    PackResult result;
    const fs::path folder(contentDir);
    const fs::path manifestPath = folder / ManifestName;
    const auto manifestBytes = ReadBytes(manifestPath);
    if (!manifestBytes) {
        result.Error = manifestPath.string() + ": no archive manifest there";
        return result;
    }
    const std::string manifestText(manifestBytes->begin(), manifestBytes->end());
    const std::vector<ManifestLine> lines = ReadManifest(manifestText);
    auto sourceOf = [&](std::string_view name) -> std::optional<fs::path> {
        for (const ManifestLine& line : lines)
            if (line.Name == name) return folder / line.Source;
        return std::nullopt;
    };
    const auto countPath = sourceOf("STAGENUM");
    const auto countBytes = countPath ? ReadBytes(*countPath) : std::nullopt;
    if (!countBytes || countBytes->size() < 4) {
        result.Error = "the manifest has no readable STAGENUM entry";
        return result;
    }
    const int32_t last = int32_t(LoadLe32(*countBytes, 0));
    // STAGENUM holds the number of the last stage, little-endian, and -1 means none yet. The upper
    // bound keeps the new number at 999 or less, within three digits.
    if (last < -1 || last >= 999) {
        result.Error = "STAGENUM holds " + std::to_string(last) + ", not a stage count";
        return result;
    }
    const int32_t number = last + 1;
    const std::string entry = MapEntryName(number);
    if (sourceOf(entry)) {
        result.Error = "the manifest already has an entry " + entry;
        return result;
    }

    // The map file: a name of its own in the folder, never over a file already there.
    char name[32];
    // Stage 13 becomes stages/map013.map; if that exists, map013-2.map is tried, then
    // map013-3.map.
    std::snprintf(name, sizeof name, "map%03d", int(number));
    std::string relative = std::string("stages/") + name + ".map";
    for (int n = 2; fs::exists(folder / relative); ++n)
        relative = std::string("stages/") + name + "-" + std::to_string(n) + ".map";

    std::vector<Saved> saved;
    // No bytes are recorded for the map because its name was just found unused, so Restore deletes
    // it.
    saved.push_back({folder / relative, std::nullopt});
    saved.push_back({manifestPath, manifestBytes});
    saved.push_back({*countPath, countBytes});
    std::error_code ec;
    fs::create_directories(folder / "stages", ec);
    std::string text = manifestText;
    // Without a final newline the new entry would run on from the manifest's last line.
    if (!text.empty() && text.back() != '\n') text += '\n';
    // The "-" fills the tag field, which ReadManifest needs in order to accept the line.
    text += entry + " - " + relative + "\n";
    std::vector<uint8_t> count(4);
    StoreLe32(count, 0, uint32_t(number));
    // The && chain stops at the first failed write.
    bool written = platform::ReplaceFile((folder / relative).string(), StageBinary(stage)).Written &&
                   platform::ReplaceFile(manifestPath.string(),
                                         std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()))
                       .Written &&
                   platform::ReplaceFile(countPath->string(), count).Written;
    if (const auto scenesPath = sourceOf("VISUALMAP"); written && scenesPath) {
        auto scenes = ReadBytes(*scenesPath);
        // Recorded before the write below; if the file could not be read, Restore removes what was
        // created.
        saved.push_back({*scenesPath, scenes});
        std::vector<uint8_t> bytes = scenes.value_or(std::vector<uint8_t>{});
        // One byte per stage, indexed by its number. For stage 13 a file of 10 bytes grows to 14:
        // bytes 10 to 12 become 0 and byte 13 takes the scene, or 0 when the stage has none.
        if (bytes.size() < size_t(number) + 1) bytes.resize(size_t(number) + 1, 0);
        bytes[size_t(number)] = stage.Scene.value_or(0);
        written = platform::ReplaceFile(scenesPath->string(), bytes).Written;
    }
    if (!written) {
        Restore(saved);
        result.Error = "the content folder could not be written";
        return result;
    }
    // The archive is built beside its place and then takes it, so a failed build leaves it whole.
    const std::string building = archive + ".packing";
    if (!RunPacker(packer, manifestPath.string(), building)) {
        fs::remove(building, ec);
        Restore(saved);
        result.Error = "the archive could not be built from " + manifestPath.string();
        return result;
    }
    // The temporary name differs only by its suffix, so both paths lie in the same folder and the
    // rename can replace the archive without copying.
    fs::rename(building, archive, ec);
    if (ec) {
        fs::remove(building, ec);
        Restore(saved);
        result.Error = archive + ": could not be replaced";
        return result;
    }
    result.Packed = true;
    result.StageNo = number;
    return result;
}

}  // namespace kibbo::studio
