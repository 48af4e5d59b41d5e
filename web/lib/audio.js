// Audio elements and the keepalive graph for game/browser/web/web_audio_impl.cpp.
// Play and load results go back to C++ by token; listener kinds by number.
mergeInto(LibraryManager.library, {
  $qwibAudio: { els: {}, ctx: null, master: null, keepalive: null, keepaliveId: 0, blobs: {} },

  // The desktop host's web view plays no address of the app's own scheme: off http(s) each sound
  // is fetched once and played from a blob: address. Until that is set, the element's loads, plays
  // and settings wait for it in call order (a load resets what was set before it).
  $qwibAudioSource__deps: ['$qwibAudio'],
  $qwibAudioSource: function (el, src) {
    var direct = typeof location === 'undefined' || /^https?:$/.test(location.protocol) ||
      typeof fetch !== 'function' || typeof URL === 'undefined' || typeof URL.createObjectURL !== 'function';
    var url = direct ? '' : new URL(src, document.baseURI).href;
    if (direct || /^(blob|data):/.test(url)) { el.src = src; return; }
    var pending = qwibAudio.blobs[url];
    if (!pending) {
      pending = qwibAudio.blobs[url] = fetch(url).then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.blob();
      }).then(function (blob) { return URL.createObjectURL(blob); });
      // A failed fetch is tried again by the next element of that sound.
      pending.catch(function () { delete qwibAudio.blobs[url]; });
    }
    el.qwibSourceReady = pending.then(function (address) { el.src = address; }, function () { el.src = src; })
      .then(function () { el.qwibSourceReady = null; });
  },

  // Runs `action` now, or once the element's fetched source is set.
  $qwibAudioWhenReady: function (el, action) {
    if (el.qwibSourceReady) el.qwibSourceReady.then(action);
    else action();
  },

  qwib_audio_create__deps: ['$qwibAudio', '$qwibTextFromWasm', '$qwibAudioSource'],
  qwib_audio_create: function (id, srcPtr, preload) {
    if (typeof Audio !== 'function') return 0;
    try {
      var el = new Audio();
      el.preload = preload ? 'auto' : 'none';
      qwibAudioSource(el, qwibTextFromWasm(srcPtr));
      qwibAudio.els[id] = el;
      return 1;
    } catch (e) {
      return 0;
    }
  },

  qwib_audio_load__deps: ['$qwibAudio', '$qwibAudioWhenReady'],
  qwib_audio_load: function (id, token) {
    var el = qwibAudio.els[id];
    if (!el) { _qwib_audio_done(token, 0); return; }
    var settled = false;
    var finish = function (ok) {
      if (settled) return;
      settled = true;
      el.removeEventListener('canplaythrough', good);
      el.removeEventListener('error', bad);
      _qwib_audio_done(token, ok);
    };
    var good = function () { finish(1); };
    var bad = function () { finish(0); };
    el.addEventListener('canplaythrough', good);
    el.addEventListener('error', bad);
    el.preload = 'auto';
    qwibAudioWhenReady(el, function () {
      try { el.load(); } catch (e) { setTimeout(bad, 0); }
    });
  },

  qwib_audio_play__deps: ['$qwibAudio', '$qwibAudioWhenReady'],
  qwib_audio_play: function (id, token) {
    var el = qwibAudio.els[id];
    var report = function (ok) { if (token) _qwib_audio_done(token, ok); };
    if (!el) { setTimeout(function () { report(0); }, 0); return; }
    qwibAudioWhenReady(el, function () {
      try {
        var p = el.play();
        if (p && typeof p.then === 'function') p.then(function () { report(1); }, function () { report(0); });
        else setTimeout(function () { report(1); }, 0);
      } catch (e) {
        setTimeout(function () { report(0); }, 0);
      }
    });
  },

  // op 0 pause, 1 currentTime, 2 volume, 3 playbackRate, 4 loop
  qwib_audio_set__deps: ['$qwibAudio', '$qwibAudioWhenReady'],
  qwib_audio_set: function (id, op, value) {
    var el = qwibAudio.els[id];
    if (!el) return;
    qwibAudioWhenReady(el, function () {
      try {
        if (op === 0) el.pause();
        else if (op === 1) el.currentTime = value;
        else if (op === 2) el.volume = Math.max(0, Math.min(1, value));
        else if (op === 3) {
          el.preservesPitch = false;
          el.mozPreservesPitch = false;
          el.webkitPreservesPitch = false;
          el.playbackRate = value;
        } else if (op === 4) el.loop = value !== 0;
      } catch (e) {}
    });
  },

  // op 0 paused, 1 ended, 2 duration, 3 volume
  qwib_audio_get__deps: ['$qwibAudio'],
  qwib_audio_get: function (id, op) {
    var el = qwibAudio.els[id];
    if (!el) return op === 0 ? 1 : 0;
    if (op === 0) return el.paused ? 1 : 0;
    if (op === 1) return el.ended ? 1 : 0;
    if (op === 2) return isFinite(el.duration) ? el.duration : 0;
    return el.volume;
  },

  qwib_audio_create_keepalive__deps: ['$qwibAudio'],
  qwib_audio_create_keepalive: function (id) {
    var Ctor = typeof AudioContext === 'function' ? AudioContext
      : (typeof webkitAudioContext === 'function' ? webkitAudioContext : null);
    if (!Ctor || typeof Audio !== 'function') return 0;
    try {
      var ctx = new Ctor({ latencyHint: 'playback' });
      if (typeof ctx.createMediaStreamDestination !== 'function') { ctx.close(); return 0; }
      var osc = ctx.createOscillator();
      osc.type = 'sine';
      osc.frequency.value = 20000;
      var a = ctx.createGain();
      var b = ctx.createGain();
      var master = ctx.createGain();
      master.gain.value = 0;
      var dest = ctx.createMediaStreamDestination();
      osc.connect(a); a.connect(b); b.connect(master); master.connect(dest);
      osc.start();
      var el = new Audio();
      el.setAttribute('playsinline', '');
      el.playsInline = true;
      el.preload = 'auto';
      el.srcObject = dest.stream;
      qwibAudio.ctx = ctx;
      qwibAudio.master = master;
      qwibAudio.els[id] = el;
      ctx.onstatechange = function () { _qwib_audio_event(0); };
      return 1;
    } catch (e) {
      return 0;
    }
  },

  qwib_audio_context_state__deps: ['$qwibAudio', '$qwibTextToWasm'],
  qwib_audio_context_state: function () {
    return qwibTextToWasm(qwibAudio.ctx ? String(qwibAudio.ctx.state) : 'closed');
  },

  qwib_audio_resume__deps: ['$qwibAudio'],
  qwib_audio_resume: function (token) {
    var ctx = qwibAudio.ctx;
    if (!ctx) { setTimeout(function () { _qwib_audio_done(token, 0); }, 0); return; }
    try {
      ctx.resume().then(function () { _qwib_audio_done(token, ctx.state === 'running' ? 1 : 0); },
        function () { _qwib_audio_done(token, 0); });
    } catch (e) {
      setTimeout(function () { _qwib_audio_done(token, 0); }, 0);
    }
  },

  qwib_audio_suspend__deps: ['$qwibAudio'],
  qwib_audio_suspend: function () {
    try { if (qwibAudio.ctx) qwibAudio.ctx.suspend(); } catch (e) {}
  },

  qwib_audio_ramp__deps: ['$qwibAudio'],
  qwib_audio_ramp: function (target, seconds) {
    var ctx = qwibAudio.ctx;
    var gain = qwibAudio.master && qwibAudio.master.gain;
    if (!ctx || !gain) return;
    try {
      var now = ctx.currentTime;
      gain.cancelScheduledValues(now);
      gain.setValueAtTime(gain.value, now);
      gain.linearRampToValueAtTime(target, now + seconds);
    } catch (e) {}
  },

  // kind 1: unlock gestures, kind 2: window focus
  qwib_audio_listen: function (kind) {
    if (typeof window === 'undefined') return;
    var handler = function () { _qwib_audio_event(kind); };
    var opts = { capture: true, passive: true };
    if (kind === 1) {
      ['pointerdown', 'touchstart', 'keydown'].forEach(function (type) { window.addEventListener(type, handler, opts); });
    } else {
      window.addEventListener('focus', handler);
    }
  },
});
