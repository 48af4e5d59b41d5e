// Loaded before the game in the host tests' copy of the game page (qwib-host-game): runs the
// scenario named by ?probe= and reports what it saw as "QWIB-FIXTURE name json" lines.
(function () {
  "use strict";
  var probe = new URLSearchParams(location.search).get("probe") || "";
  function report(name, value) { console.log("QWIB-FIXTURE " + name + " " + JSON.stringify(value)); }
  function until(check) {
    return new Promise(function (resolve) {
      (function poll() { var v = check(); if (v) resolve(v); else setTimeout(poll, 50); })();
    });
  }
  function ready() {
    return until(function () {
      if (!window.game || document.getElementById("loading-screen") || !window.qwibModule) return false;
      return JSON.parse(window.qwibModule.persistenceStatus()).preparation === "ready";
    });
  }
  function decodedPlayTime(text) {
    return text ? JSON.parse(window.qwibModule.decodeSaveText(text)).playTime : null;
  }
  // The database copy of the primary save, read straight from IndexedDB.
  function dbPayload() {
    return new Promise(function (resolve) {
      var open = indexedDB.open("qwib-local-persistence", 1);
      open.onerror = function () { resolve(null); };
      open.onsuccess = function () {
        var db = open.result;
        try {
          var get = db.transaction("primary-saves", "readonly").objectStore("primary-saves").get("qwib_save");
          get.onsuccess = function () { db.close(); resolve(get.result ? get.result.payload : null); };
          get.onerror = function () { db.close(); resolve(null); };
        } catch (e) {
          db.close();
          resolve(null);
        }
      };
    });
  }
  // Forces a save and waits until the save manager has written it (or a newer one): the first
  // write it finishes after the force is this save's, whatever was under way before.
  function writesDone() {
    var timings = JSON.parse(window.qwibModule.saveWriteTimings());
    return timings ? timings.writes : 0;
  }
  function saveAndSettle() {
    var before = writesDone();
    window.game.save(true);
    return until(function () { return writesDone() > before; });
  }
  function fail(e) { report("probe-error", String(e && e.stack || e)); }

  if (probe === "export") {
    ready().then(function () {
      window.qwibSaveFiles.exportCurrentSave();
      return until(function () { return document.getElementById("save-export-notice"); });
    }).then(function (notice) {
      report("exported", { notice: notice.textContent, error: notice.classList.contains("is-error") });
    }).catch(fail);
  } else if (probe === "first") {
    (async function () {
      await ready();
      window.advanceTime(5000);
      var saved = window.game.playTime;
      await saveAndSettle();
      // Played on without a save being due: only the close's flush can keep this.
      window.advanceTime(7000);
      report("played", { savedPlayTime: saved, closingPlayTime: window.game.playTime });
    })().catch(fail);
  } else if (probe === "sound") {
    // Every play() the game asks for, with the scheme of the address it played from and its outcome.
    var plays = [];
    var elements = [];
    var play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function () {
      var el = this;
      var entry = { scheme: String(el.currentSrc || el.src || "").split(":")[0] };
      Object.defineProperty(entry, "el", { value: el });  // not reported
      plays.push(entry);
      if (elements.indexOf(el) < 0) elements.push(el);
      var result = play.apply(this, arguments);
      result.then(function () { entry.ok = true; }, function (e) {
        entry.ok = false;
        entry.error = String(e && e.name);
        entry.code = el.error ? el.error.code : null;
      });
      return result;
    };
    ready().then(function () {
      report("sound-ready", {});
      // The game asks for its music on its own; the test clicks only once that play has its answer
      // and, where it was let play, once the fade-in has raised its volume.
      return until(function () {
        return plays.some(function (p) { return p.scheme && "ok" in p && (!p.ok || p.el.volume > 0); });
      });
    }).then(function () {
      report("sound-asked", plays);
      // Every play so far and what every played element is doing, for a test that hears nothing.
      setInterval(function () {
        report("sound-state", { plays: plays, elements: elements.map(function (el) {
          return { scheme: String(el.currentSrc || el.src || "").split(":")[0], paused: el.paused, ended: el.ended,
                   time: el.currentTime, volume: el.volume, muted: el.muted, ready: el.readyState,
                   error: el.error ? el.error.code : null };
        }) });
      }, 1000);
    }).catch(fail);
  } else if (probe === "frame") {
    // The HUD (and with windows=1 a stacked set and a confirmation) of the save and language the
    // address names, once everything has settled; with what the text-box measure finds.
    var params = new URLSearchParams(location.search);
    if (params.get("save")) localStorage.setItem("qwib_save", params.get("save"));
    if (params.get("language")) localStorage.setItem("qwib_language", params.get("language"));
    (async function () {
      await ready();
      window.advanceTime(1500);
      if (params.get("windows")) {
        window.qwibModule.debugWindowFixture("windows", "");
        window.qwibModule.debugWindowFixture("confirm", "");
      }
      window.advanceTime(600);
      await until(function () {
        // The windows' opening animations; a badge's pulse may loop.
        return document.getAnimations().every(function (a) {
          var target = a.effect && a.effect.target;
          return a.playState !== "running" || !target || !target.closest || !target.closest(".qwib-hud-container");
        });
      });
      await document.fonts.ready;
      await new Promise(function (r) { requestAnimationFrame(function () { requestAnimationFrame(r); }); });
      report("frame", {
        planted: window.qwibPlantedTextFaults(),
        popcorn: document.getElementById("val-popcorn").textContent,
        hud: window.qwibTextOverflows(".currency-badge, #hud-utility-bar, #ui-panel"),
        windows: window.qwibTextOverflows(".qwib-hud-container"),
      });
    })().catch(fail);
  } else if (probe === "lock") {
    // The writer lock is WebKit's own Web Lock: held by the game, refused to anyone else who asks.
    (async function () {
      await ready();
      var held = (await navigator.locks.query()).held.map(function (l) { return l.name; });
      var writer = held.filter(function (name) { return name.indexOf("qwib-local-writer:") === 0; });
      var refused = writer.length > 0 && await navigator.locks.request(writer[0], { ifAvailable: true },
        function (lock) { return lock === null; });
      window.advanceTime(3000);
      await saveAndSettle();
      var status = JSON.parse(window.qwibModule.persistenceStatus());
      report("lock", { writer: writer, refused: refused, anotherTabActive: status.anotherTabActive, saved: true });
    })().catch(fail);
  } else if (probe === "profile") {
    // Whether this program writes the profile: its save lands, or the save-safety panel says
    // that another one is open (and the save manager then writes nothing).
    (async function () {
      await ready();
      window.advanceTime(3000);
      window.game.save(true);
      var saved = window.game.playTime;
      var view = function () {
        var panel = document.getElementById("qwib-save-safety-panel");
        return panel && !panel.hidden ? panel.getAttribute("data-view") : null;
      };
      await until(function () { return view() || decodedPlayTime(localStorage.getItem("qwib_save")) === saved; });
      var panel = document.getElementById("qwib-save-safety-panel");
      var title = panel && panel.querySelector(".save-safety-title");
      var timings = JSON.parse(window.qwibModule.saveWriteTimings());
      report("profile", {
        anotherTabActive: JSON.parse(window.qwibModule.persistenceStatus()).anotherTabActive,
        view: view(),
        title: title ? title.textContent : null,
        writes: timings ? timings.writes : 0,
      });
    })().catch(fail);
  } else if (probe === "import-large") {
    // The current save is as large as the page keeps when a small save is imported: the backup of
    // it must be exported before the import replaces it.
    (async function () {
      await ready();
      window.confirm = function () { return true; };
      var input = document.getElementById("save-import-input");
      var importText = async function (text) {
        var settled = window.qwibSaveFiles.state().importsSettled;
        var files = new DataTransfer();
        files.items.add(new File([text], "probe.qwib"));
        input.files = files.files;
        input.dispatchEvent(new Event("change", { bubbles: true }));
        await until(function () { return window.qwibSaveFiles.state().importsSettled > settled; });
        return window.qwibSaveFiles.state().lastImport;
      };
      var stored = await until(function () { return localStorage.getItem("qwib_save"); });
      var save = JSON.parse(window.qwibModule.decodeSaveText(stored));
      // Padding in a member the game keeps as it is; the save text is base64, 4 characters per 3 bytes.
      // The page reads a save only where the text it writes back leaves 64 KiB of the 2 MiB limit free.
      var keeps = 2097152 - 65536;
      save.probePadding = "";
      var bytes = new TextEncoder().encode(JSON.stringify(save)).length;
      save.probePadding = "x".repeat((keeps - 4096) / 4 * 3 - bytes);
      var large = await importText(window.qwibModule.encodeSaveText(JSON.stringify(save)));
      delete save.probePadding;
      save.playTime = 4242;
      var small = await importText(window.qwibModule.encodeSaveText(JSON.stringify(save)));
      report("imported", { large: large, small: small, playTime: window.game.playTime,
                           messages: window.qwibSaveFiles.state().messages });
    })().catch(fail);
  } else if (probe === "second") {
    // Only the database copy is left: the mirror goes before the game reads anything.
    localStorage.removeItem("qwib_save");
    localStorage.removeItem("qwib_persistence_revision:qwib_save");
    ready().then(function () {
      return dbPayload().then(function (payload) {
        report("restarted", { loadedPlayTime: window.game.playTime, dbPlayTime: decodedPlayTime(payload) });
      });
    }).catch(fail);
  }
})();
