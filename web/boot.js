// Starts the page's WebAssembly module, then the page. A failure during the start
// ends in the reload overlay (see game/app/qwib_main.cpp): C++ exceptions are
// caught inside startPage; a JavaScript exception or a wasm trap comes out here.
createQwibModule().then(function (module) {
  window.qwibModule = module;
  try {
    module.startPage();
  } catch (error) {
    module.showRuntimeFailure('startup', error);
  }
});
