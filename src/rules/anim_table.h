#pragma once
// AnimTable: the actor frame numbers of every sprite animation, built into the program. Frame n
// of the AParts sheet lies at ((n mod 10)*36, (n div 10)*48). Element 0 is overwritten at start-up
// by the PLAYLOOP entry and is not used by the rules; elements no stretch names are 0.
#include <array>
#include <cstdint>
#include <initializer_list>

namespace kibbo {

constexpr int32_t AnimTableSize = 252;

// Stretches of the table.
namespace Anim {
constexpr int32_t ClearFirst = 90;    // 90..100 the first part of the stage clear
constexpr int32_t ClearSecond = 101;  // 101..106 its second part
constexpr int32_t RowBase = 112;      // row r, frame i at 112 + 10*r + i
constexpr int32_t ExitOpeningRow = 0;
constexpr int32_t WaitingRow = 11;  // the waiting player: 8, 8, 8, 9
}  // namespace Anim

constexpr std::array<int32_t, AnimTableSize> MakeAnimTable() {
    std::array<int32_t, AnimTableSize> t{};
    auto put = [&t](int32_t at, std::initializer_list<int32_t> frames) {
        for (int32_t f : frames) t[size_t(at++)] = f;
    };
    auto run = [&t](int32_t at, int32_t first, int32_t count) {
        for (int32_t k = 0; k < count; ++k) t[size_t(at + k)] = first + k;
    };
    put(2, {0, 0, 115, 115, 1, 1});     // walk down
    put(13, {2, 2, 116, 116, 3, 3});    // walk up
    put(24, {4, 4, 117, 117, 5, 5});    // walk right
    put(35, {6, 6, 118, 118, 7, 7});    // walk left
    put(46, {10, 11, 10, 11, 10, 11});  // push down
    put(57, {12, 13, 12, 13, 12, 13});  // push up
    put(68, {14, 15, 14, 15, 14, 15});  // push right
    put(79, {16, 17, 16, 17, 16, 17});  // push left
    put(90, {20, 21, 22, 23, 24, 25, 22, 25, 24, 23, 23});
    put(101, {100, 101, 102, 103, 104, 99});
    auto row = [](int32_t r) { return Anim::RowBase + 10 * r; };
    put(row(0), {95, 96, 97, 98, 99, -1, 0, 0, 0, 0});
    run(row(1), 50, 5), run(row(1) + 5, 110, 5);  // breakable block
    run(row(2), 55, 5), run(row(2) + 5, 35, 5);   // exit block, key not held
    run(row(3), 55, 5), run(row(3) + 5, 40, 5);   // exit block, key held
    run(row(4), 60, 5), run(row(4) + 5, 45, 5);   // key block
    for (int32_t r = 5; r <= 9; ++r) run(row(r), 65 + 5 * (r - 5), 5), run(row(r) + 5, 30, 5);  // bombs
    run(row(10), 90, 5), run(row(10) + 5, 110, 5);                                              // chain bomb
    put(row(11), {8, 8, 8, 9, -1, 0, 0, 0, 0, 0});
    run(row(12), 120, 5), run(row(12) + 5, 30, 5);  // breakable wall 9
    run(row(13), 125, 5), run(row(13) + 5, 30, 5);  // breakable wall 10
    return t;
}

inline constexpr std::array<int32_t, AnimTableSize> AnimTable = MakeAnimTable();

// The table entry at index, or -1 outside the table.
constexpr int32_t AnimFrameAt(int32_t index) {
    return index >= 0 && index < AnimTableSize ? AnimTable[size_t(index)] : -1;
}
// Frame i of animation row r.
constexpr int32_t AnimRowFrame(int32_t r, int32_t i) { return AnimFrameAt(Anim::RowBase + 10 * r + i); }

}  // namespace kibbo
