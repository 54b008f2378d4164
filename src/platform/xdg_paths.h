#pragma once
// The user's folders as the desktop's base-directory rules name them. Each answers an absolute
// path without a trailing '/', or "" when it cannot be known (no HOME, a relative setting).
#include <string>

namespace kibbo::platform {

std::string XdgConfigHome();  // $XDG_CONFIG_HOME, else ~/.config
std::string XdgDataHome();    // $XDG_DATA_HOME, else ~/.local/share
std::string XdgRuntimeDir();  // $XDG_RUNTIME_DIR when it is a folder; no fallback
// $XDG_PICTURES_DIR, else the one named in $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Pictures
std::string XdgPicturesDir();

}  // namespace kibbo::platform
