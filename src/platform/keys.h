#pragma once
// Virtual key numbers the game reads; the numbering of the original platform, so stored
// recordings and key tables keep their meaning.
namespace kibbo::Vk {
constexpr int Back = 0x08;
constexpr int Tab = 0x09;
constexpr int Clear = 0x0C;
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
constexpr int Insert = 0x2D;
constexpr int Delete = 0x2E;
constexpr int Digit0 = 0x30;  // digits follow in order up to 9 = 0x39
constexpr int A = 0x41;       // letters follow in order up to Z = 0x5A
constexpr int B = 0x42;
constexpr int C = 0x43;
constexpr int D = 0x44;
constexpr int S = 0x53;
constexpr int W = 0x57;
constexpr int X = 0x58;
constexpr int Z = 0x5A;
constexpr int Numpad0 = 0x60;  // the keypad's digits follow in order up to 9 = 0x69
constexpr int F1 = 0x70;       // the function keys follow in order up to F24 = 0x87
constexpr int F4 = 0x73;
constexpr int F5 = 0x74;
constexpr int F6 = 0x75;
constexpr int F7 = 0x76;
constexpr int F8 = 0x77;
constexpr int F11 = 0x7A;
constexpr int F12 = 0x7B;
constexpr int Minus = 0xBD;   // the '-' key
constexpr int Period = 0xBE;  // the '.' key
constexpr int Slash = 0xBF;   // the '/' key
constexpr int Count = 256;
}  // namespace kibbo::Vk
