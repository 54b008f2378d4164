/*
 * Parses a PE image held in memory and flattens its resource tree into one list, each item with
 * its own copy of the bytes. WalkModule goes from the headers to the section that holds the
 * resources, then nests three loops over its entries helper, one for each level, and appends a
 * WalkedResource at each leaf. Number reads past the end give zero, so a cut file shows up as a
 * check that fails later. Callers look at Ok before anything else, since a failed walk may still
 * carry the resources gathered up to that point. Entry order is reported apart from Ok, in
 * SortedEntries.
 */
#pragma once
// A small reader of PE resource directories for the tests, written from the file format alone and
// apart from every reader in src/, so the writer is checked against an independent walk: headers,
// the .rsrc section found through the data directory, the three levels, the name strings and the
// data found through its RVA. It reports the first thing that does not hold.
#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace kibbo::content::testing {

struct WalkedResource {
    std::string Type;  // "#N" for an identifier
    std::string Name;
    uint16_t Language = 0;
    std::vector<uint8_t> Data;
};

struct WalkedModule {
    bool Ok = false;
    std::string Problem;
    uint16_t Magic = 0;                     // 0x20B for PE32+, 0x10B for PE32
    std::vector<WalkedResource> Resources;  // in directory order
    // Each directory's entries were in the order resource compilers use (names sorted, then ids).
    bool SortedEntries = true;
};

inline WalkedModule WalkModule(std::span<const uint8_t> file) {
    WalkedModule out;
    auto u16 = [&](size_t at) -> uint32_t {
        return at + 2 <= file.size() ? uint32_t(file[at] | file[at + 1] << 8) : 0;
    };
    auto u32 = [&](size_t at) -> uint32_t {
        return at + 4 <= file.size() ? uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 |
                                           uint32_t(file[at + 3]) << 24
                                     : 0;
    };
    // The result is copied out with Ok still false, so each early return below needs just its
    // reason.
    auto fail = [&](std::string why) {
        out.Problem = std::move(why);
        return out;
    };
    if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z') return fail("no MZ header");
    // The field at 0x3C holds the file offset of the PE header. The 24 bytes checked next are the
    // 4-byte signature and the 20-byte file header, and the optional header starts right after
    // them.
    const size_t pe = u32(0x3C);
    if (pe + 24 > file.size() || u32(pe) != 0x00004550) return fail("no PE signature");
    const size_t sections = u16(pe + 6);
    const size_t optionalSize = u16(pe + 20);
    const size_t optional = pe + 24;
    out.Magic = uint16_t(u16(optional));
    // The data directories start later in PE32+ because some of its header fields are 8 bytes
    // wide. Any magic other than 0x20B is laid out as PE32.
    const size_t directories = optional + (out.Magic == 0x20B ? 112 : 96);
    // Directory entries are 8 bytes and the resource one is the third, at offset 16, so three of
    // them must fit in the declared header size.
    if (directories + 8 * 3 > optional + optionalSize) return fail("optional header too small");
    const uint32_t rsrcRva = u32(directories + 16), rsrcSize = u32(directories + 20);
    if (rsrcRva == 0 || rsrcSize == 0) return fail("no resource directory");
    size_t rsrcFile = 0;
    uint32_t sectionRva = 0;
    for (size_t i = 0; i < sections; ++i) {
        // The section table begins where the optional header ends by its declared size, with 40
        // bytes for each section.
        const size_t h = optional + optionalSize + 40 * i;
        const uint32_t va = u32(h + 12), vsize = u32(h + 8), raw = u32(h + 20), rawSize = u32(h + 16);
        // Either size may be the larger one, as raw data is padded to the file alignment, so the
        // greater of the two bounds the section.
        if (rsrcRva >= va && rsrcRva < va + std::max(vsize, rawSize)) {
            rsrcFile = raw + (rsrcRva - va);
            sectionRva = va;
            if (raw + rawSize > file.size()) return fail("section beyond the file");
        }
    }
    if (rsrcFile == 0) return fail("no section holds the resources");
    // Leaf data is addressed by RVA, while directory and name offsets count from the start of the
    // root directory. With the root at RVA 0x1000 and file offset 0x400, RVA 0x1080 becomes 0x480.
    auto fileOf = [&](uint32_t rva) { return rsrcFile + (rva - rsrcRva); };
    (void)sectionRva;

    // A set high bit marks an offset to a counted string of 16-bit units; otherwise the low 16
    // bits are the identifier. Units are narrowed to char, so only ASCII names come through
    // unchanged.
    auto nameAt = [&](uint32_t entry) -> std::string {
        if (!(entry & 0x80000000u)) return "#" + std::to_string(entry & 0xFFFF);
        const size_t at = rsrcFile + (entry & 0x7FFFFFFF);
        std::string s;
        for (uint32_t i = 0; i < u16(at); ++i) s += char(u16(at + 2 + 2 * i));
        return s;
    };
    struct Entry {
        std::string Name;
        uint32_t Raw, Target;
    };
    auto entries = [&](uint32_t offset) {
        std::vector<Entry> list;
        // A directory has a 16-byte header whose last two words count the named and the numbered
        // entries; the 8-byte entries follow it.
        const size_t at = rsrcFile + offset;
        const uint32_t count = u16(at + 12) + u16(at + 14);
        bool seenId = false;
        std::string previous;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t raw = u32(at + 16 + 8 * i), target = u32(at + 20 + 8 * i);
            Entry e{nameAt(raw), raw, target};
            const bool isId = !(raw & 0x80000000u);
            // Names must rise strictly and come before every identifier, so a repeated name also
            // clears the flag.
            if (!isId && (seenId || (!previous.empty() && e.Name <= previous))) out.SortedEntries = false;
            // Identifiers are compared as numbers: 2 before 10 is in order, although the text
            // "#10" sorts before "#2".
            if (isId && seenId && (raw & 0xFFFF) <= (list.back().Raw & 0xFFFF)) out.SortedEntries = false;
            seenId = seenId || isId;
            if (!isId) previous = e.Name;
            list.push_back(e);
        }
        return list;
    };
    // The high bit of a target marks a subdirectory. It must be set on the type and name levels
    // and clear on the language level, which also keeps the walk at three levels if directories
    // point back at each other.
    for (const Entry& type : entries(0)) {
        if (!(type.Target & 0x80000000u)) return fail("a type entry is not a directory");
        for (const Entry& name : entries(type.Target & 0x7FFFFFFF)) {
            if (!(name.Target & 0x80000000u)) return fail("a name entry is not a directory");
            for (const Entry& language : entries(name.Target & 0x7FFFFFFF)) {
                if (language.Target & 0x80000000u) return fail("a language entry is a directory");
                // A language entry leads to a small record, not to the bytes themselves: first the
                // RVA of the data, then its size.
                const size_t data = rsrcFile + language.Target;
                const uint32_t rva = u32(data), size = u32(data + 4);
                const size_t at = fileOf(rva);
                if (at + size > file.size()) return fail("resource data beyond the file");
                out.Resources.push_back(
                    {type.Name, name.Name, uint16_t(language.Raw & 0xFFFF),
                     std::vector<uint8_t>(file.begin() + long(at), file.begin() + long(at + size))});
            }
        }
    }
    out.Ok = true;
    return out;
}

}  // namespace kibbo::content::testing
