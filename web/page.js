// The pages' own script, loaded before the engine's: the canvas, the messages, the loading state, and the
// settings the page's address carries, handed to the engine as its environment:
//   ?seed=N            the random choices (cars, paints) of KESTROVA_SEED=N
//   ?pictureFrame=N    the picture of frame N written to /frame.png (the tests read it back)
//   ?timings           the moments of the start and the frames' evenness on the console (KESTROVA_TIMINGS=1)
// A page sets window.kestrovaPage = { onMessage, onReady } before this script for its own handling.
(function () {
  const settings = new URLSearchParams(window.location.search);
  const page = window.kestrovaPage || {};
  const statusLine = document.getElementById('status');
  let engineReady = false;

  function say(text) {
    if (statusLine)
      statusLine.textContent = text;
  }

  function environmentOf(runtimeEnvironment) {
    const seed = settings.get('seed');
    if (seed !== null)
      runtimeEnvironment.KESTROVA_SEED = seed;
    if (settings.get('timings') !== null)
      runtimeEnvironment.KESTROVA_TIMINGS = '1';
    const pictureFrame = settings.get('pictureFrame');
    if (pictureFrame !== null) {
      runtimeEnvironment.KESTROVA_PICTURE_FRAME = pictureFrame;
      runtimeEnvironment.KESTROVA_PICTURE_PATH = '/frame.png';
    }
    if (page.environment)
      Object.assign(runtimeEnvironment, page.environment(settings));
  }

  window.Module = {
    canvas: document.getElementById('canvas'),
    thisProgram: window.location.pathname.split('/').pop().replace(/\.html$/, ''),
    arguments: page.arguments ? page.arguments(settings) : [],
    print: text => (page.onMessage ? page.onMessage(text, false) : console.log(text)),
    printErr: text => (page.onMessage ? page.onMessage(text, true) : console.warn(text)),
    // the loading bar keeps its step count in /dt/cfg/, as beside a desktop program
    preRun: [() => environmentOf(ENV), () => FS.mkdirTree('/dt/cfg')],
    setStatus: text => say(text),
    monitorRunDependencies: left => say(left > 0 ? 'Loading the data…' : ''),
    onRuntimeInitialized: () => {
      engineReady = true;
      if (page.onReady)
        page.onReady();
    },
  };

  // The frame the engine last drew, and the picture asked for with ?pictureFrame=N once it is written
  // (a PNG as a data: address), for the tests.
  window.kestrovaFrameNumber = () => (engineReady ? Module._kestrovaFrameNumber() : 0);
  window.kestrovaPicture = () => {
    const found = FS.analyzePath('/frame.png');
    if (!found.exists)
      return null;
    const bytes = FS.readFile('/frame.png');
    let text = '';
    for (let i = 0; i < bytes.length; i += 8192)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return 'data:image/png;base64,' + btoa(text);
  };
})();
