#pragma once
// The page's audio output: our mixer pulled by an AudioWorklet (fed in chunks through its
// message port) or, where the page has no worklets, by a ScriptProcessor. The page's audio
// context starts suspended and plays from the player's first click or key, as browsers require.
#include "platform/backend.h"

namespace kibbo::platform::web {

class WebAudio {
public:
    // The sample rate of the page's audio context, or 0 when the page has no audio.
    int Open(AudioRender render);

private:
    bool Started = false;
    int Rate = 0;
};

}  // namespace kibbo::platform::web
