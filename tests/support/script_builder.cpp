/*
 * Turns chained calls into script text, one event per line. At and After only set a pending time;
 * Line writes it before the event and resets it to "+0", so it applies to one line and a second
 * setting before an event replaces the first. Gestures such as Chord and SystemMenu are made of
 * the single events, and a time set before them goes to their first line.
 */
#include "support/script_builder.h"

#include "menu/menu_screen.h"

namespace kibbo::testing {

namespace {
// Where the title runs its menu.
constexpr TPoint TitleMenuOrigin{200, 37};

std::string PointText(TPoint at) { return std::to_string(at.X) + " " + std::to_string(at.Y); }
}  // namespace

// The record's rectangles are relative to the menu, so the origin is added: Left 0 and Right 140
// give X = 270. The enum value is the index into the record, so both must keep the same order.
TPoint TitleItemCentre(TitleItem item) {
    const TRect& r = TitleMenuRecord().ItemRects[size_t(item)];
    return TPoint{TitleMenuOrigin.X + (r.Left + r.Right) / 2, TitleMenuOrigin.Y + (r.Top + r.Bottom) / 2};
}

ScriptBuilder& ScriptBuilder::At(uint32_t ms) {
    Time = std::to_string(ms);
    return *this;
}

ScriptBuilder& ScriptBuilder::After(uint32_t ms) {
    Time = "+" + std::to_string(ms);
    return *this;
}

void ScriptBuilder::Line(std::string_view event) {
    StoredText += Time;
    StoredText += ' ';
    StoredText += event;
    StoredText += '\n';
    Time = "+0";
}

ScriptBuilder& ScriptBuilder::Tap(std::string_view key) {
    Line("tap " + std::string(key));
    return *this;
}

ScriptBuilder& ScriptBuilder::KeyDown(std::string_view key) {
    Line("key " + std::string(key) + " down");
    return *this;
}

ScriptBuilder& ScriptBuilder::KeyUp(std::string_view key) {
    Line("key " + std::string(key) + " up");
    return *this;
}

// The waits add up: the modifier is released 120 ms after it went down.
ScriptBuilder& ScriptBuilder::Chord(std::string_view modifier, std::string_view key) {
    KeyDown(modifier);
    After(20).Tap(key);
    return After(100).KeyUp(modifier);
}

ScriptBuilder& ScriptBuilder::Move(TPoint at) {
    Line("move " + PointText(at));
    return *this;
}

ScriptBuilder& ScriptBuilder::Press(std::string_view button, TPoint at) {
    Line("press " + std::string(button) + " " + PointText(at));
    return *this;
}

ScriptBuilder& ScriptBuilder::Release(std::string_view button, TPoint at) {
    Line("release " + std::string(button) + " " + PointText(at));
    return *this;
}

ScriptBuilder& ScriptBuilder::Click(TPoint at) {
    Line("click " + PointText(at));
    return *this;
}

// The hold is counted from the press, whatever time the press itself was given.
ScriptBuilder& ScriptBuilder::PressAndRelease(TPoint at, uint32_t holdMs) {
    Press("left", at);
    return After(holdMs).Release("left", at);
}

ScriptBuilder& ScriptBuilder::ChooseTitle(TitleItem item) { return PressAndRelease(TitleItemCentre(item)); }

ScriptBuilder& ScriptBuilder::OpenSystemMenu(TPoint over) {
    Press("right", over);
    return After(50).Release("right", over);
}

ScriptBuilder& ScriptBuilder::ChooseMenuItem(std::string_view name) {
    Line("menu " + std::string(name));
    return *this;
}

// Counted from the right press, the release comes at 50 ms and the choice at 150 ms.
ScriptBuilder& ScriptBuilder::SystemMenu(std::string_view item) {
    OpenSystemMenu();
    return After(100).ChooseMenuItem(item);
}

ScriptBuilder& ScriptBuilder::Shot(std::string_view file) {
    Line("shot " + std::string(file));
    return *this;
}

ScriptBuilder& ScriptBuilder::Quit() {
    Line("quit");
    return *this;
}

// A pending time is dropped here, since raw lines bring their own. The missing newline is added so
// that the next event cannot run on from the last raw line.
ScriptBuilder& ScriptBuilder::Raw(std::string_view lines) {
    StoredText += lines;
    if (!StoredText.empty() && StoredText.back() != '\n') StoredText += '\n';
    Time = "+0";
    return *this;
}

// Gives a press at 6000 and a release at +100, converted to a string on return.
std::string ChooseAtTheTitle(TitleItem item) { return ScriptBuilder().At(TitleMenuReady).ChooseTitle(item); }

// The time is passed as text so that it can be absolute or relative: "+2500" gives "+2500 click
// 320 240".
std::string ClickToGoOn(std::string_view time) {
    return std::string(time) + " click " + PointText(MiddleOfTheWindow) + "\n";
}

std::string PostArgs(uint32_t message, int64_t first, int64_t second) {
    return std::to_string(message) + " " + std::to_string(first) + " " + std::to_string(second);
}

}  // namespace kibbo::testing
