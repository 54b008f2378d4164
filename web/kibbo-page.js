// The page around the game: it lays out the canvas, fetches the content into the program
// folder, keeps HIST.DAT in the browser's storage, loads the songs' synthesizer, starts the game
// with the stage a designer dropped or named in the address, and tells the page what the game
// said (the verdict in the title and the event 'kibbo-verdict', the end in 'kibbo-exit').
(function () {
  'use strict';

  var ProgramDir = '/kibbo';
  var SaveDir = '/kibbo-save';  // IndexedDB (IDBFS): only the save data live here
  var PlayDir = '/play';        // the dropped or fetched stage and recording
  var SaveName = 'HIST.DAT';
  var DropKey = 'kibbo-dropped';
  var Content = ['KIBBO.QAF', 'MDAT.DLL', 'CANVAS.FNT'];
  var Soundfont = 'TimGM6mb.sf2';

  var canvas = document.getElementById('canvas');
  var statusLine = document.getElementById('status');
  var messageBox = document.getElementById('message');
  var recordingLink = document.getElementById('recording');
  var dropZone = document.getElementById('drop');

  function showStatus(text) {
    statusLine.textContent = text;
    statusLine.style.display = 'block';
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    showStatus('このブラウザは WebAssembly に対応していないため、Kibbo を始められません。\n' +
               'This browser cannot run WebAssembly, so Kibbo cannot start.');
    return;
  }

  // The canvas at the largest whole-number scale that fits the page, in the middle, black around.
  function layout() {
    var scale = Math.max(1, Math.floor(Math.min(window.innerWidth / canvas.width, window.innerHeight / canvas.height)));
    var width = canvas.width * scale;
    var height = canvas.height * scale;
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    canvas.style.left = Math.floor((window.innerWidth - width) / 2) + 'px';
    canvas.style.top = Math.floor((window.innerHeight - height) / 2) + 'px';
  }
  window.addEventListener('resize', layout);
  layout();
  // The right button opens the game's own system menu, not the page's.
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // Browsers start sound only after the player did something on the page.
  var audioContext = null;
  try {
    var AudioContextType = window.AudioContext || window.webkitAudioContext;
    if (AudioContextType) audioContext = new AudioContextType();
  } catch (e) {
    audioContext = null;
  }
  function resumeAudio() {
    if (audioContext && audioContext.state === 'suspended') audioContext.resume();
  }
  ['pointerdown', 'keydown', 'touchstart'].forEach(function (name) {
    window.addEventListener(name, resumeAudio, true);
  });

  // ---- the message box ---------------------------------------------------------------------

  function closeMessage() {
    messageBox.style.display = 'none';
    window.removeEventListener('keydown', messageKey, true);
    Module.kibboMessageOpen = false;
    if (Module.kibboWake) queueMicrotask(Module.kibboWake);
  }
  function messageKey(e) {
    e.preventDefault();
    e.stopPropagation();
    if (e.key === 'Enter' || e.key === ' ' || e.key === 'Escape') closeMessage();
  }
  messageBox.querySelector('button').addEventListener('click', closeMessage);

  function openMessage(caption, text) {
    messageBox.querySelector('.caption').textContent = caption;
    messageBox.querySelector('.text').textContent = text.replace(/\r\n?/g, '\n');
    messageBox.style.display = 'block';
    var rect = canvas.getBoundingClientRect();
    messageBox.style.left = Math.max(0, rect.left + (rect.width - messageBox.offsetWidth) / 2) + 'px';
    messageBox.style.top = Math.max(0, rect.top + (rect.height - messageBox.offsetHeight) / 2) + 'px';
    window.addEventListener('keydown', messageKey, true);
    Module.kibboMessageOpen = true;
    Module.kibboLastMessage = caption + ': ' + text;
    window.dispatchEvent(new CustomEvent('kibbo-message', {detail: {caption: caption, text: text}}));
  }

  // ---- save data ---------------------------------------------------------------------------

  function syncSave(populate) {
    return new Promise(function (resolve) {
      Module.FS.syncfs(populate, function (error) {
        if (error) console.error('kibbo: the browser storage refused the save data', error);
        resolve();
      });
    });
  }

  // After every save: the new file goes to the browser's storage whole (written beside, then
  // renamed over the old one) and is flushed at once.
  var saving = Promise.resolve();
  function keepSave() {
    var FS = Module.FS;
    var data;
    try {
      data = FS.readFile(ProgramDir + '/' + SaveName);
    } catch (e) {
      return;
    }
    saving = saving.then(function () {
      FS.writeFile(SaveDir + '/' + SaveName + '.new', data);
      FS.rename(SaveDir + '/' + SaveName + '.new', SaveDir + '/' + SaveName);
      return syncSave(false);
    }).then(function () {
      window.dispatchEvent(new CustomEvent('kibbo-saved'));
    });
  }

  // ---- the test play's stage ---------------------------------------------------------------

  function fetchBytes(url) {
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error(url + ': ' + response.status);
      return response.arrayBuffer();
    }).then(function (buffer) { return new Uint8Array(buffer); });
  }

  // A file name of our own for a file from outside: its last path part, plain characters only.
  function safeName(name, fallback) {
    var base = String(name || '').split(/[\\/]/).pop().replace(/[^A-Za-z0-9._-]/g, '_');
    if (!base || base === '.' || base === '..') base = fallback;
    return base;
  }

  function stageFromAddress() {
    var query = new URLSearchParams(window.location.search);
    var stage = query.get('stage');
    if (!stage) return Promise.resolve(null);
    var did = query.get('did');
    var files = [fetchBytes(stage), did ? fetchBytes(did) : Promise.resolve(null)];
    return Promise.all(files).then(function (loaded) {
      var stageName = safeName(new URL(stage, window.location.href).pathname, 'STAGE.MAP');
      var play = {stage: {name: stageName, data: loaded[0]}};
      if (loaded[1]) play.did = {name: stageName.replace(/\.[^.]*$/, '') + '.DID', data: loaded[1]};
      return play;
    }).catch(function (error) {
      showStatus('ステージを読み込めませんでした: ' + error.message);
      return null;
    });
  }

  function toBase64(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);
    return btoa(text);
  }
  function fromBase64(text) {
    var raw = atob(text);
    var bytes = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  // A drop starts the page again on the dropped files, so every test play begins fresh.
  function stageFromDrop() {
    var kept = sessionStorage.getItem(DropKey);
    if (!kept) return null;
    sessionStorage.removeItem(DropKey);
    try {
      var saved = JSON.parse(kept);
      var play = {stage: {name: saved.stage.name, data: fromBase64(saved.stage.data)}};
      if (saved.did) play.did = {name: saved.did.name, data: fromBase64(saved.did.data)};
      return play;
    } catch (e) {
      return null;
    }
  }

  function readDropped(file) {
    return new Promise(function (resolve, reject) {
      var reader = new FileReader();
      reader.onload = function () { resolve(new Uint8Array(reader.result)); };
      reader.onerror = function () { reject(reader.error); };
      reader.readAsArrayBuffer(file);
    });
  }

  window.addEventListener('dragover', function (e) {
    e.preventDefault();
    dropZone.style.display = 'block';
  });
  window.addEventListener('dragleave', function () { dropZone.style.display = 'none'; });
  window.addEventListener('drop', function (e) {
    e.preventDefault();
    dropZone.style.display = 'none';
    var files = Array.prototype.slice.call(e.dataTransfer.files);
    var did = files.filter(function (f) { return /\.did$/i.test(f.name); })[0];
    var stage = files.filter(function (f) { return f !== did; })[0];
    if (!stage) return;
    Promise.all([readDropped(stage), did ? readDropped(did) : Promise.resolve(null)]).then(function (loaded) {
      var stageName = safeName(stage.name, 'STAGE.MAP');
      var kept = {stage: {name: stageName, data: toBase64(loaded[0])}};
      if (loaded[1]) kept.did = {name: stageName.replace(/\.[^.]*$/, '') + '.DID', data: toBase64(loaded[1])};
      sessionStorage.setItem(DropKey, JSON.stringify(kept));
      window.location.reload();
    });
  });

  // A cleared test play writes its recording beside the stage: offer it for download.
  var recordingPath = null;
  var recordingTime = 0;
  function offerRecording() {
    if (!recordingPath) return;
    var stat;
    try {
      stat = Module.FS.stat(recordingPath);
    } catch (e) {
      return;
    }
    if (stat.mtime.getTime() === recordingTime) return;
    recordingTime = stat.mtime.getTime();
    var data = Module.FS.readFile(recordingPath);
    if (recordingLink.href) URL.revokeObjectURL(recordingLink.href);
    recordingLink.href = URL.createObjectURL(new Blob([data], {type: 'application/octet-stream'}));
    recordingLink.download = recordingPath.split('/').pop();
    recordingLink.style.display = 'block';
    window.dispatchEvent(new CustomEvent('kibbo-recording', {detail: recordingLink.download}));
  }

  // ---- the songs' synthesizer --------------------------------------------------------------

  function loadScript(url) {
    return new Promise(function (resolve, reject) {
      var element = document.createElement('script');
      element.src = url;
      element.onload = resolve;
      element.onerror = function () { reject(new Error(url)); };
      document.body.appendChild(element);
    });
  }

  // Loaded after the game has started, so the title does not wait for it. The synthesizer's
  // engine is a program of its own that takes the global name Module (the game's module is
  // not global); it is handed to the synthesizer by reference.
  function loadSynth() {
    if (!audioContext) return Promise.resolve(null);
    return loadScript('libfluidsynth-2.4.6.js').then(function () {
      var engine = window.Module;
      return loadScript('js-synthesizer.min.js').then(function () {
        JSSynth.Synthesizer.initializeWithFluidSynthModule(engine);
        return Promise.all([JSSynth.waitForReady(), fetchBytes(Soundfont)]);
      });
    }).then(function (loaded) {
      var synth = new JSSynth.Synthesizer();
      synth.init(audioContext.sampleRate);
      // As on the desktop: the library's own gain is faint beside full-scale waves.
      synth.setGain(0.8);
      return synth.loadSFont(loaded[1].buffer).then(function () { return synth; });
    }).catch(function (error) {
      console.warn('kibbo: no music', error);
      return null;
    });
  }

  // ---- start -------------------------------------------------------------------------------

  var Module;

  var runtimeReady = new Promise(function (resolve) {
    // The game's module (what its own code calls Module), also window.kibbo for a page or a test.
    Module = window.kibbo = {
      canvas: canvas,
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      kibboAudioContext: audioContext,
      kibboTraceLines: [],
      kibboLayout: layout,
      kibboMessage: openMessage,
      kibboTrace: function (line) {
        Module.kibboTraceLines.push(line);
        // The recording is renamed into place at the clear; the next line finds it there.
        if (recordingPath) offerRecording();
      },
      kibboSaved: keepSave,
      kibboVerdict: function (text) {
        document.title = text;
        window.dispatchEvent(new CustomEvent('kibbo-verdict', {detail: text}));
      },
      kibboExited: function (status) {
        offerRecording();
        if (status !== '0') {
          showStatus('Kibbo は終了しました (' + status + ')' +
                     (Module.kibboLastMessage ? '\n' + Module.kibboLastMessage : ''));
        }
        window.dispatchEvent(new CustomEvent('kibbo-exit', {detail: Number(status)}));
      },
      kibboPresented: function () {
        if (Module.kibboFirstFrame) return;
        Module.kibboFirstFrame = performance.now();
        window.dispatchEvent(new CustomEvent('kibbo-first-frame', {detail: Module.kibboFirstFrame}));
      },
      onRuntimeInitialized: resolve,
      onAbort: function (what) {
        showStatus('Kibbo が止まりました: ' + what);
      }
    };
  });
  var script = document.createElement('script');
  script.src = 'kibbo.js';
  script.onload = function () { KibboProgram(Module); };
  script.onerror = function () { showStatus('kibbo.js を読み込めませんでした。'); };
  document.body.appendChild(script);

  var content = Promise.all(Content.map(function (name) {
    // A missing file is left out: the game itself tells the player what is missing.
    return fetchBytes(name).catch(function () { return null; });
  }));
  var play = Promise.resolve(stageFromDrop()).then(function (dropped) { return dropped || stageFromAddress(); });

  Promise.all([runtimeReady, content, play]).then(function (ready) {
    var files = ready[1];
    var test = ready[2];
    var FS = Module.FS;
    FS.mkdir(ProgramDir);
    FS.mkdir(SaveDir);
    FS.mount(Module.IDBFS, {}, SaveDir);
    return syncSave(true).then(function () {
      Content.forEach(function (name, i) {
        if (files[i]) FS.writeFile(ProgramDir + '/' + name, files[i]);
      });
      try {
        FS.writeFile(ProgramDir + '/' + SaveName, FS.readFile(SaveDir + '/' + SaveName));
      } catch (e) {
        // No save data yet: the game makes them.
      }
      var args = [];
      if (test) {
        FS.mkdir(PlayDir);
        FS.writeFile(PlayDir + '/' + test.stage.name, test.stage.data);
        args.push(PlayDir + '/' + test.stage.name);
        if (test.did) {
          FS.writeFile(PlayDir + '/' + test.did.name, test.did.data);
          args.push(PlayDir + '/' + test.did.name);
        } else {
          recordingPath = PlayDir + '/' + test.stage.name.replace(/\.[^.]*$/, '') + '.DID';
        }
      }
      canvas.focus();
      // The game does not wait for the soundfont: its songs come in once the synthesizer is.
      Module.kibboSynthComing = Boolean(audioContext);
      Module.callMain(args);
      loadSynth().then(function (synth) {
        Module.kibboSynth = synth;
        Module.kibboSynthComing = false;
      });
    });
  }).catch(function (error) {
    showStatus('Kibbo を始められませんでした: ' + error);
  });
})();
