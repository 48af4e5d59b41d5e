// The web view's media path: ranged fetches of a sound, a click played to its end, rewound
// and played again; then a music track seeked to its middle and played there.
// Each step reports when it is done; the test listens at the audio output meanwhile. It all
// starts at the first click into the page.
"use strict";

function once(el, type) {
  return new Promise(function (resolve, reject) {
    el.addEventListener(type, function () { resolve(); }, { once: true });
    el.addEventListener("error", function () { reject(new Error("media error " + (el.error && el.error.code))); },
                        { once: true });
  });
}

function pause(ms) {
  return new Promise(function (resolve) { setTimeout(resolve, ms); });
}

// WebKitGTK's media player takes no custom-scheme address (it refuses it before GStreamer
// sees it), so a sound of the app's scheme plays from the bytes it was fetched as.
async function load(path) {
  const response = await fetch(path);
  return new Audio(URL.createObjectURL(await response.blob()));
}

// A ranged fetch: the status and Content-Range the app scheme answered with.
async function ranged(path, range) {
  const response = await fetch(path, { headers: { Range: range } });
  const body = await response.arrayBuffer();
  return { status: response.status, contentRange: response.headers.get("Content-Range"),
           acceptRanges: response.headers.get("Accept-Ranges"), length: body.byteLength };
}

async function run() {
  const direct = new Audio("sounds/click-sound.mp3");
  const directError = await once(direct, "canplaythrough").then(function () { return 0; },
                                                                 function () { return direct.error ? direct.error.code : -1; });
  report("ranges", { directError: directError,
                     head: await ranged("sounds/general-soundtrack.mp3", "bytes=0-99"),
                     tail: await ranged("sounds/general-soundtrack.mp3", "bytes=-10") });
  const click = await load("sounds/click-sound.mp3");
  const plays = [];
  for (let i = 0; i < 2; ++i) {
    click.currentTime = 0;
    const ended = once(click, "ended");
    await click.play();
    await ended;
    plays.push({ ended: click.ended, at: click.currentTime });
  }
  report("effect", { plays: plays, duration: click.duration });
  // The test closes its effect window on this line; the music waits a moment behind it.
  await pause(1500);

  const music = await load("sounds/general-soundtrack.mp3");
  if (music.readyState < 1) await once(music, "loadedmetadata");
  report("music-loaded", { duration: music.duration, readyState: music.readyState });
  const middle = music.duration / 2;
  const seeked = once(music, "seeked");
  music.currentTime = middle;
  await seeked;
  const seekable = music.seekable.length ? music.seekable.end(0) : 0;
  const atSeek = music.currentTime;
  await music.play();
  while (music.currentTime < atSeek + 1.5 && !music.ended) await once(music, "timeupdate");
  report("music", { duration: music.duration, middle: middle, atSeek: atSeek, seekable: seekable,
                    playedTo: music.currentTime });
  await pause(500);
  music.pause();
  report("done", {});
}

// The web view plays only after a user gesture, as a browser does.
document.addEventListener("pointerdown", function () {
  report("gesture", {});
  run().catch(function (e) { report("failed", { text: String(e) }); });
}, { once: true });
report("ready", {});
