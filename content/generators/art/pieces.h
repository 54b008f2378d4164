#pragma once
// Board pieces and the parts that the actor frames share with them. A piece is a 36x48 picture:
// ground-level pieces (floor, hole, exits, key, pools) leave their top 12 rows empty and draw
// their surface in rows 12..47; raised pieces (walls, blocks) draw their top face in rows 0..35
// and their 12-row front face in rows 36..47, over the top of the cell below.
#include "art.h"

namespace kibbo::art {

constexpr int CellWidth = 36;
constexpr int CellHeight = 48;
constexpr int FaceHeight = 12;

// The floor tile's surface, rows 12..47 of the cell at (ox, oy).
void DrawFloor(Image& image, int ox, int oy);

// Bomb colours 0..4 are the coloured bombs (codes 28..32), 5 is the chain bomb (code 36).
constexpr int ChainBomb = 5;
// The ball with its cap and fuse, no floor and no shadow. flash (0..1) whitens it, swell grows it.
void DrawBombBall(Image& image, int ox, int oy, int colour, double flash = 0, double swell = 0);
// The flat shadow a ball casts on the floor.
void DrawBallShadow(Image& image, int ox, int oy, double scale = 1);

// The three destructible blocks: 0 breakable block (24), 1 exit block (25), 2 key block (26).
// crack (0..1) draws the damage of an explosion in progress, flash whitens.
void DrawBlock(Image& image, int ox, int oy, int kind, double crack = 0, double flash = 0);
// The exit hatch: open 0 closed (code 6) to 1 open (code 3); lit turns its lamp green.
void DrawExit(Image& image, int ox, int oy, double open, bool lit);
// The key lying on the floor (code 7), without the floor; lift raises it.
void DrawKeyItem(Image& image, int ox, int oy, int lift = 0);

// Breakable walls 9 and 10: damage 0 whole, up to 1 fallen (shorter, with rubble).
void DrawBreakableWall(Image& image, int ox, int oy, int code, double damage = 0);

// The whole piece of a cell code, 36x48; an empty picture for code 0 and codes without a piece.
Image BoardPiece(int code);

// The board-piece sheet: 16 pieces a row, each 36x48.
Image BoardPieceSheet();

}  // namespace kibbo::art
