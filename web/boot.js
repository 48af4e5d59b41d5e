// Starts the page's WebAssembly module, then the page. A failure during the start
// ends in the reload overlay (see game/app/qwib_main.cpp): C++ exceptions are
// caught inside startPage; a JavaScript exception or a wasm trap comes out here.
(function () {
  // A module that never comes up (its script or its wasm missing, a failed
  // instantiation) cannot build the overlay itself: this is the same overlay and
  // host log entry as game/platform/runtime_failure.cpp, for that case alone.
  var TEXTS = {
    en: ['Qwib needs to reload', 'Unable to continue. Reload to try again from your last save.', 'RELOAD'],
    pt: ['Qwib precisa recarregar',
      'Não foi possível continuar. Recarregue para tentar novamente a partir do último save.', 'RECARREGAR'],
  };

  function failureMessage(error) {
    try {
      if (error instanceof Error) return error.stack ? String(error.stack) : error.name + ': ' + error.message;
      return String(error);
    } catch (e) {
      return '';
    }
  }

  function logStartupFailure(error) {
    try {
      var channel = window.qwibShell;
      if (!channel || typeof channel.invoke !== 'function') return;
      var args = { phase: 'startup', message: failureMessage(error).slice(0, 4096) };
      Promise.resolve(channel.invoke('log_runtime_failure', args)).catch(function () {});
    } catch (e) {
      // The reporter never fails its caller.
    }
  }

  function showStartupFailure(error) {
    logStartupFailure(error);
    if (document.getElementById('runtime-failure')) return;
    var language = document.documentElement.getAttribute('lang') || navigator.language || '';
    var texts = language.slice(0, 2) === 'pt' ? TEXTS.pt : TEXTS.en;
    var section = document.createElement('section');
    section.setAttribute('id', 'runtime-failure');
    section.setAttribute('role', 'alertdialog');
    section.setAttribute('aria-modal', 'true');
    section.setAttribute('aria-labelledby', 'runtime-failure-title');
    section.setAttribute('style', 'position:fixed;inset:0;z-index:2147483647;background:#10131feb;display:grid;' +
      'place-content:center;gap:18px;padding:32px;color:#fff;font:20px Tiny5,monospace;text-align:center');
    var title = document.createElement('h1');
    title.setAttribute('id', 'runtime-failure-title');
    title.textContent = texts[0];
    var paragraph = document.createElement('p');
    paragraph.textContent = texts[1];
    var button = document.createElement('button');
    button.setAttribute('id', 'runtime-failure-reload');
    button.setAttribute('style',
      'padding:14px 28px;border:3px solid #a5d4c8;background:#24283b;color:white;font:inherit;cursor:pointer');
    button.textContent = texts[2];
    button.addEventListener('click', function () { window.location.reload(); });
    section.appendChild(title);
    section.appendChild(paragraph);
    section.appendChild(button);
    var children = document.body.children;
    for (var i = 0; i < children.length; i++) {
      if (children[i] instanceof HTMLElement) children[i].inert = true;
    }
    document.body.appendChild(section);
    button.focus();
  }

  var ready;
  try {
    if (typeof createQwibModule !== 'function') throw new Error('the page module script did not load');
    ready = createQwibModule();
  } catch (error) {
    showStartupFailure(error);
    return;
  }
  ready.then(function (module) {
    window.qwibModule = module;
    try {
      module.startPage();
    } catch (error) {
      module.showRuntimeFailure('startup', error);
    }
  }, showStartupFailure);
})();
