/*
 * Switches the backend's desktop fullscreen on or off, tracing the switch only once the backend
 * has carried it out.
 */
#include "platform/desktop_fullscreen.h"

#include "platform/backend.h"
#include "platform/trace.h"

namespace kibbo::platform {

bool SetDesktopFullscreen(bool on) {
    Backend& backend = TheBackend();
    if (backend.InDesktopFullscreen() == on) return false;
    if (!backend.SetDesktopFullscreen(on)) return false;
    if (on) {
        Trace("fullscreen", "desktop", backend.ShownScale());
    } else {
        Trace("fullscreen", "window");
    }
    return true;
}

bool InDesktopFullscreen() { return TheBackend().InDesktopFullscreen(); }

}  // namespace kibbo::platform
