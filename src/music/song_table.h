#pragma once
// The song table: the three songs by index, each with the repeat value its archive entry
// gives, and the window's two operations on the player.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "music/bgm.h"

namespace kibbo {

namespace Song {
constexpr int32_t None = 0;
constexpr int32_t Menu = 1;    // the title screen
constexpr int32_t Visual = 2;  // story scenes
constexpr int32_t Play = 3;    // play
}  // namespace Song

struct TSongEntry {
    std::string Name;
    int32_t RepeatValue = 0;
};

class TSongTable {
public:
    static constexpr int32_t Count = 4;
    // "", "Menu", "Visual" and "Play", every repeat value 0.
    TSongTable();

    // An index outside the table reads as entry 0, the empty song.
    const TSongEntry& operator[](int32_t index) const;
    // Ignored outside 1..3.
    void SetRepeatValue(int32_t index, int32_t value);
    // The 4-byte little-endian value of an archive entry ("MAINLOOP", "VISLOOP", "PLAYLOOP"),
    // as reading 4 bytes of it leaves it; 0 for fewer bytes.
    static int32_t RepeatValueFrom(std::span<const uint8_t> bytes);

private:
    std::array<TSongEntry, Count> StoredEntries;
};

// The archive entries of the three repeat values, by song index (entry 0 has none).
constexpr std::array<const char*, TSongTable::Count> RepeatValueEntries = {"", "MAINLOOP", "VISLOOP", "PLAYLOOP"};

// The song of `index` from the table, as a "MIDI" resource of module (nullptr when the module
// did not load: then a file of the song's name in the program folder).
bool PlaySong(TBGM& player, const TSongTable& table, int32_t index, const platform::Module* module);
// The song fades out over one second.
void StopSong(TBGM& player);

}  // namespace kibbo
