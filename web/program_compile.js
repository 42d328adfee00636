// The program's WebAssembly compiled as it comes in, from the page's head, before the page's
// modules and the program's own script (kudlen.js, which page.js starts once they have run) are
// there: page.js hands the compiled module to the program (Module.instantiateWasm). It is the
// same request as the head's preload of it, and, once the service worker keeps the page, the
// file it checked against this build's digest. Where the server does not say the file is
// WebAssembly (application/wasm), it is compiled once it is whole.
window.kudlenProgram = (() => {
  const file = 'kudlen.wasm';
  const whole = () => fetch(file, {credentials: 'same-origin'}).then((response) => {
    if (!response.ok) throw new Error(`${file}: ${response.status}`);
    return response.arrayBuffer();
  }).then((bytes) => WebAssembly.compile(bytes));
  if (typeof WebAssembly !== 'object') return Promise.reject(new Error('no WebAssembly'));
  const streamed = typeof WebAssembly.compileStreaming === 'function' ?
      WebAssembly.compileStreaming(fetch(file, {credentials: 'same-origin'})) :
      Promise.reject(new Error('no streaming compile'));
  const compiled = streamed.catch(whole);
  compiled.catch(() => { /* the program's start says why */ });
  return compiled;
})();
