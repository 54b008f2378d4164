#pragma once
// Desktop fullscreen: the game's picture scaled by a whole number over the whole desktop, for
// desktops that offer no 640x480 mode to switch to. Unlike the mode switch it changes no
// display mode; only the window's size and place and the picture's scale change.
namespace kibbo::platform {

// Turns it on or off; traced as "fullscreen desktop SCALE" or "fullscreen window". False when
// the backend cannot, or it is already so.
bool SetDesktopFullscreen(bool on);
bool InDesktopFullscreen();

}  // namespace kibbo::platform
