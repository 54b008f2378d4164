#pragma once
// The numbered flags that carry input state and the few global switches of the program.
// Nothing is queued: a flag says that a button or key is held now, or that a click happened
// since the last wait began.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kibbo {

class TFlag {
public:
    explicit TFlag(int32_t count);

    int32_t Count() const { return int32_t(StoredValues.size()); }

    // Numbers outside 0..Count-1 are ignored everywhere; reads of them give false.
    bool SetOn(int32_t n);   // true when the flag was writable and is now on
    bool SetOff(int32_t n);  // true when the flag was writable and is now off
    bool IsOn(int32_t n) const;
    void Put(int32_t n, bool value);
    // Sets the value and the writable mark whatever the mark was.
    void Define(int32_t n, bool value, bool writable);
    bool IsWritable(int32_t n) const;

private:
    bool InRange(int32_t n) const { return n >= 0 && n < Count(); }
    std::vector<uint8_t> StoredValues;
    std::vector<uint8_t> Writable;
};

constexpr int32_t FlagCount = 48;

// Flag numbers the program reads; the others are free.
namespace Flag {
constexpr int32_t ClickLatch = 2;          // a left press, Enter or Z since the last wait began
constexpr int32_t MusicOff = 4;            // the player switched the music off
constexpr int32_t DisplaySwitched = 9;     // the program switched the display to 640x480
constexpr int32_t SwitchUnavailable = 10;  // display switching unavailable (read-only)
constexpr int32_t LeftButton = 16;         // left button held
constexpr int32_t RightButton = 17;        // right button held
constexpr int32_t SkipLatch = 19;          // a running effect may be cut short
constexpr int32_t AnyGameKey = 24;         // any of the ten game keys held
constexpr int32_t KeyLeft = 25;
constexpr int32_t KeyRight = 26;
constexpr int32_t KeyUp = 27;
constexpr int32_t KeyDown = 28;
constexpr int32_t KeySpace = 29;
constexpr int32_t KeyEnter = 30;
constexpr int32_t KeyEscape = 31;
constexpr int32_t KeyZ = 33;
constexpr int32_t KeyX = 34;
constexpr int32_t KeyC = 35;
}  // namespace Flag

}  // namespace kibbo
