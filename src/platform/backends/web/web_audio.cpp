#include "platform/backends/web/web_audio.h"

#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kibbo::platform::web {
namespace {

AudioRender& Render() {
    static AudioRender render;
    return render;
}

std::vector<int16_t>& Chunk() {
    static std::vector<int16_t> chunk;
    return chunk;
}

// Builds the output graph on the page's audio context (Module.kibboAudioContext, made by the
// page) and answers its rate. The worklet keeps a few chunks queued and asks for the next one
// as it plays; each request is answered by the program between its own steps.
// clang-format off
EM_JS(int, KibboWebAudioStart, (), {
    var context = Module.kibboAudioContext;
    if (!context) return 0;
    var chunkFrames = 1024;
    var render = function() {
        var pointer = Module._KibboWebAudioRender(chunkFrames);
        var samples = new Float32Array(2 * chunkFrames);
        var words = HEAP16.subarray(pointer >> 1, (pointer >> 1) + 2 * chunkFrames);
        for (var i = 0; i < samples.length; ++i) samples[i] = words[i] / 32768;
        return samples;
    };
    var useScriptProcessor = function() {
        var node = context.createScriptProcessor(chunkFrames, 0, 2);
        node.onaudioprocess = function(e) {
            var samples = render();
            var left = e.outputBuffer.getChannelData(0);
            var right = e.outputBuffer.getChannelData(1);
            for (var i = 0; i < chunkFrames; ++i) {
                left[i] = samples[2 * i];
                right[i] = samples[2 * i + 1];
            }
        };
        node.connect(context.destination);
        Module.kibboAudioNode = node;
    };
    if (!context.audioWorklet || typeof AudioWorkletNode === 'undefined') {
        useScriptProcessor();
        return context.sampleRate;
    }
    var source = [
        'class KibboFeed extends AudioWorkletProcessor {',
        '  constructor() { super(); this.queue = []; this.at = 0; this.asked = 0;',
        '    this.port.onmessage = (e) => { this.queue.push(e.data); this.asked--; }; }',
        '  process(inputs, outputs) {',
        '    const left = outputs[0][0]; const right = outputs[0][1] || left; let i = 0;',
        '    while (i < left.length) {',
        '      if (!this.queue.length) { left.fill(0, i); right.fill(0, i); break; }',
        '      const chunk = this.queue[0]; const frames = chunk.length / 2;',
        '      while (i < left.length && this.at < frames) {',
        '        left[i] = chunk[2 * this.at]; right[i] = chunk[2 * this.at + 1]; ++i; ++this.at; }',
        '      if (this.at >= frames) { this.queue.shift(); this.at = 0; }',
        '    }',
        '    while (this.queue.length + this.asked < 4) { this.port.postMessage(0); this.asked++; }',
        '    return true;',
        '  }',
        '}',
        'registerProcessor("kibbo-feed", KibboFeed);'
    ].join('\n');
    var url = URL.createObjectURL(new Blob([source], {type: 'application/javascript'}));
    context.audioWorklet.addModule(url).then(function() {
        var node = new AudioWorkletNode(context, 'kibbo-feed', {numberOfInputs: 0, outputChannelCount: [2]});
        node.port.onmessage = function() {
            var samples = render();
            node.port.postMessage(samples, [samples.buffer]);
        };
        node.connect(context.destination);
        Module.kibboAudioNode = node;
    }, useScriptProcessor);
    return context.sampleRate;
});
// clang-format on

}  // namespace

// The graph is built once; opening again only hands over the new render.
int WebAudio::Open(AudioRender render) {
    Render() = std::move(render);
    if (!Started) {
        Started = true;
        Rate = KibboWebAudioStart();
    }
    return Rate;
}

}  // namespace kibbo::platform::web

// The page's pull: `frames` interleaved stereo frames, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE int16_t* KibboWebAudioRender(int frames) {
    using namespace kibbo::platform::web;
    auto& chunk = Chunk();
    chunk.assign(size_t(frames) * 2, 0);
    if (Render()) Render()(chunk.data(), frames);
    return chunk.data();
}
