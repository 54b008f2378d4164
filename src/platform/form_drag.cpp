/*
 * Passes the start of a window drag on to the backend, if there is one.
 */
#include "platform/backend.h"
#include "platform/form.h"

namespace kibbo::platform {

void Form::BeginWindowDrag() {
    if (HasBackend()) TheBackend().BeginWindowDrag();
}

}  // namespace kibbo::platform
