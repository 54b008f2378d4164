// Standard MIDI files, plain or in their RIFF wrapper, and the tempo map's arithmetic on them.
#include <cstdint>
#include <span>
#include <string>

#include "platform/midi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto song = kibbo::platform::ParseMidiFile(std::span<const uint8_t>(data, size), &error);
    if (!song) return 0;
    const int64_t length = song->LengthMicros();
    song->MicrosToTick(length);
    song->MicrosToTick(length / 2);
    for (const auto& event : song->Events) song->TickToMicros(event.Tick);
    return 0;
}
