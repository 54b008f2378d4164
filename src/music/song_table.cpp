/*
 * Pairs each song's name with a repeat value, 0 until set, and PlaySong looks both up by index to
 * hand them to the player.
 */
#include "music/song_table.h"

#include "base/byte_order.h"

namespace kibbo {

TSongTable::TSongTable() {
    StoredEntries[Song::Menu].Name = "Menu";
    StoredEntries[Song::Visual].Name = "Visual";
    StoredEntries[Song::Play].Name = "Play";
}

const TSongEntry& TSongTable::operator[](int32_t index) const {
    if (index < 0 || index >= Count) return StoredEntries[Song::None];
    return StoredEntries[size_t(index)];
}

void TSongTable::SetRepeatValue(int32_t index, int32_t value) {
    // Entry 0 also answers for bad indexes in operator[], so it is kept unwritable here.
    if (index < Song::Menu || index >= Count) return;
    StoredEntries[size_t(index)].RepeatValue = value;
}

int32_t TSongTable::RepeatValueFrom(std::span<const uint8_t> bytes) {
    // The value is signed: FF FF FF FF reads as -1.
    return bytes.size() < 4 ? 0 : int32_t(LoadLe32(bytes, 0));
}

bool PlaySong(TBGM& player, const TSongTable& table, int32_t index, const platform::Module* module) {
    const TSongEntry& entry = table[index];
    return player.Play(entry.RepeatValue, entry.Name, "MIDI", module);
}

void StopSong(TBGM& player) { player.Stop(1000); }

}  // namespace kibbo
