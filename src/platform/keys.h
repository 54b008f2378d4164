#pragma once
// Virtual key numbers the game reads; the numbering of the original platform, so stored
// recordings and key tables keep their meaning.
namespace kibbo::Vk {
constexpr int Back = 0x08;
constexpr int Tab = 0x09;
constexpr int Return = 0x0D;
constexpr int Shift = 0x10;
constexpr int Control = 0x11;
constexpr int Menu = 0x12;  // Alt
constexpr int Escape = 0x1B;
constexpr int Space = 0x20;
constexpr int PageUp = 0x21;
constexpr int PageDown = 0x22;
constexpr int End = 0x23;
constexpr int Home = 0x24;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;
constexpr int Delete = 0x2E;
constexpr int A = 0x41;  // letters follow in order up to Z = 0x5A
constexpr int C = 0x43;
constexpr int X = 0x58;
constexpr int Z = 0x5A;
constexpr int F1 = 0x70;  // the function keys follow in order up to F12 = 0x7B
constexpr int F4 = 0x73;
constexpr int F5 = 0x74;
constexpr int F6 = 0x75;
constexpr int F7 = 0x76;
constexpr int F8 = 0x77;
constexpr int Minus = 0xBD;   // the '-' key
constexpr int Period = 0xBE;  // the '.' key
constexpr int Slash = 0xBF;   // the '/' key
constexpr int Count = 256;
}  // namespace kibbo::Vk
