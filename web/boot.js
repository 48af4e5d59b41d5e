// Starts the page's WebAssembly module.
createQwibModule().then(function (module) {
  window.qwibModule = module;
});
