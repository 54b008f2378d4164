/*
 * Shows a picture over a form and runs a nested event loop until the handler it installs in
 * ModalInput clears the flag that the loop tests. The handler also notes the closing key, which is
 * marked as released once the loop is over.
 */
#include "platform/modal_overlay.h"

#include <optional>

#include "platform/application.h"
#include "platform/backend.h"
#include "platform/system.h"

namespace kibbo::platform {

bool ShowUntilAnyInput(Form& form, const raster::Bitmap& picture) {
    auto& application = Application::Instance();
    if (application.ModalInput) return false;
    using Kind = InputEvent::Kind;
    bool open = true;
    int closingKey = 0;
    application.ModalInput = [&open, &closingKey](const InputEvent& event) {
        switch (event.Type) {
            case Kind::KeyDown:
                open = false;
                closingKey = event.Key;
                return true;
            case Kind::MouseDown:
            case Kind::Command: open = false; return true;
            // Releases are swallowed without closing, so letting go of a key or button already
            // held leaves the picture up.
            case Kind::KeyUp:
            case Kind::MouseUp:
            case Kind::MenuChoose: return true;
            case Kind::CloseRequest:
            case Kind::Deactivate: open = false; return false;
            default: return false;
        }
    };
    form.SetOverlay(&picture, {0, 0});
    while (open && !application.Terminated()) application.WaitAndProcess(std::nullopt);
    // The handler refers to this function's locals, so it has to go before they do.
    application.ModalInput = nullptr;
    form.SetOverlay(nullptr, {0, 0});
    // The key that closed it counts as let go: a poll of the held keys must not take it.
    if (closingKey != 0) SetKeyHeld(closingKey, false);
    return true;
}

}  // namespace kibbo::platform
