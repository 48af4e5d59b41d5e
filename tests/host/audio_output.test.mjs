// Sound through the real web view: the host plays into a PulseAudio null sink of the
// test's own, and the test records the sink's monitor. A click played to its end and
// rewound plays twice, both audibly; a music track seeked to its middle plays from
// there, audibly; and ranged requests through the web view get 206 answers with their
// Content-Range. The game itself, after the first click, plays its music audibly (from fetched
// bytes: WebKitGTK's media player refuses an address of the app's own scheme).
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import { DEADLINE, FIXTURE_HOST, GAME_HOST, TEST_TIMEOUT, X11_CLOSE, eventually, withHost } from "./host_harness.mjs";

const X11_CLICK = path.resolve(process.env.QWIB_X11_CLICK || path.join(path.dirname(X11_CLOSE), "qwib-x11-click"));

// A click into the middle of the window titled `title`; false while it is not shown.
async function clickWindow(display, title) {
  try {
    await promisify(execFile)(X11_CLICK, [title], { env: { ...process.env, DISPLAY: display }, timeout: DEADLINE / 2 });
    return true;
  } catch {
    return false;
  }
}

const SINK = "qwib_null";

// A PulseAudio daemon with one null sink, on a socket in a directory of its own.
async function startNullSink() {
  const dir = mkdtempSync(path.join(tmpdir(), "qwib-pulse-"));
  const socket = path.join(dir, "native");
  writeFileSync(path.join(dir, "default.pa"), [
    `load-module module-native-protocol-unix auth-anonymous=1 socket=${socket}`,
    `load-module module-null-sink sink_name=${SINK} rate=44100 channels=2`,
    `set-default-sink ${SINK}`,
    "",
  ].join("\n"));
  const env = { PATH: process.env.PATH, HOME: dir, XDG_RUNTIME_DIR: dir, PULSE_RUNTIME_PATH: dir };
  const daemon = spawn("pulseaudio", ["-n", "-F", path.join(dir, "default.pa"), "--daemonize=no",
    "--use-pid-file=false", "--exit-idle-time=-1", "--disallow-exit", "--log-target=stderr"],
  { env, stdio: ["ignore", "ignore", "pipe"] });
  let log = "";
  daemon.stderr.on("data", (d) => { log += d; });
  const exited = new Promise((resolve) => daemon.on("exit", resolve));
  const stop = async () => {
    daemon.kill("SIGTERM");
    await exited;
    rmSync(dir, { recursive: true, force: true });
  };
  try {
    await eventually(() => existsSync(socket), DEADLINE);
  } catch (e) {
    await stop();
    throw new Error(`pulseaudio did not start:\n${log}`);
  }
  return { server: `unix:${socket}`, env, stop };
}

// Records the sink's monitor as 16-bit stereo; keeps the loudest sample per phase.
function recordMonitor(sink) {
  const rec = spawn("parec", [`--device=${SINK}.monitor`, "--format=s16le", "--rate=44100", "--channels=2",
    "--latency-msec=20"], { env: { ...sink.env, PULSE_SERVER: sink.server }, stdio: ["ignore", "pipe", "ignore"] });
  const peaks = {};
  const state = { phase: "before", peaks, bytes: 0 };
  let carry = Buffer.alloc(0);
  rec.stdout.on("data", (chunk) => {
    const data = carry.length ? Buffer.concat([carry, chunk]) : chunk;
    const whole = data.length - (data.length % 2);
    let peak = peaks[state.phase] ?? 0;
    for (let i = 0; i < whole; i += 2) peak = Math.max(peak, Math.abs(data.readInt16LE(i)));
    peaks[state.phase] = peak;
    state.bytes += whole;
    carry = data.subarray(whole);
  });
  const exited = new Promise((resolve) => rec.on("exit", resolve));
  state.stop = async () => {
    rec.kill("SIGTERM");
    await exited;
  };
  return state;
}

// Audible: well above the dither of a silent stream (0) at 16 bits.
const AUDIBLE = 200;

test("the web view plays and rewinds sounds at the audio output, with byte-range answers",
  { timeout: TEST_TIMEOUT }, async () => {
    const sink = await startNullSink();
    const recording = recordMonitor(sink);
    try {
      await eventually(() => recording.bytes > 0, DEADLINE);
      await withHost(FIXTURE_HOST, { page: "audio.html", env: { PULSE_SERVER: sink.server } }, async (host, display) => {
        await host.report("ready");
        recording.phase = "effect";
        await eventually(async () => (await clickWindow(display, "Qwib")) && host.lines(/QWIB-FIXTURE gesture /).length,
          DEADLINE, 500);
        const failed = host.waitForLine(/QWIB-FIXTURE failed /).then((line) => { throw new Error(line); });
        const ranges = await Promise.race([host.report("ranges"), failed]);
        const effect = await Promise.race([host.report("effect"), failed]);
        recording.phase = "music";
        const music = await Promise.race([host.report("music"), failed]);
        await Promise.race([host.report("done"), failed]);
        recording.phase = "after";

        // The rewound click played to its end a second time.
        assert.equal(effect.plays.length, 2);
        for (const play of effect.plays) assert.equal(play.ended, true);
        assert.ok(effect.duration > 0);
        assert.ok(recording.peaks.effect > AUDIBLE, `the click is audible (peak ${recording.peaks.effect})`);

        // The seek landed in the middle and playback went on from there.
        assert.ok(music.seekable >= music.duration - 0.1, `seekable to ${music.seekable} of ${music.duration}`);
        assert.ok(Math.abs(music.atSeek - music.middle) < 0.5, `at ${music.atSeek} after seeking to ${music.middle}`);
        assert.ok(music.playedTo >= music.atSeek + 1.5);
        assert.ok(recording.peaks.music > AUDIBLE, `the music is audible (peak ${recording.peaks.music})`);

        // Ranged requests through the web view get 206 with the bytes they asked for.
        assert.deepEqual(ranges.head, { status: 206, contentRange: `bytes 0-99/${ranges.head.contentRange.split("/")[1]}`,
                                        acceptRanges: "bytes", length: 100 });
        const size = Number(ranges.head.contentRange.split("/")[1]);
        assert.deepEqual(ranges.tail, { status: 206, contentRange: `bytes ${size - 10}-${size - 1}/${size}`,
                                        acceptRanges: "bytes", length: 10 });
        const answers = host.lines(/^media answer: /);
        for (const line of answers.filter((l) => / status=206 /.test(l))) {
          assert.match(line, /content-range=bytes \d+-\d+\/\d+$/);
        }
        for (const line of answers.filter((l) => / range=none /.test(l))) assert.match(line, / status=200 /);
      });
    } finally {
      await recording.stop();
      await sink.stop();
    }
  });

// The game starts its music before any click. WebKit lets the silent start of the fade-in play and
// pauses the element once it turns audible, so the click must bring it back.
test("the game's music plays at the audio output after the first click", { timeout: TEST_TIMEOUT }, async () => {
  const sink = await startNullSink();
  const recording = recordMonitor(sink);
  try {
    await eventually(() => recording.bytes > 0, DEADLINE);
    await withHost(GAME_HOST, { page: "index.html?probe=sound", env: { PULSE_SERVER: sink.server } },
      async (host, display) => {
        await host.report("sound-ready");
        await host.report("sound-asked");
        recording.phase = "game";
        await eventually(() => clickWindow(display, "Qwib"), DEADLINE, 1000);
        const lastState = () => {
          const states = host.lines(/QWIB-FIXTURE sound-state /);
          return states.length ? JSON.parse(states[states.length - 1].replace(/^.*?QWIB-FIXTURE sound-state /, "")) : null;
        };
        await eventually(() => recording.peaks.game > AUDIBLE, DEADLINE).catch(() => {
          throw new Error(`the game's music was not heard (peaks ${JSON.stringify(recording.peaks)}, ` +
            `${recording.bytes} bytes recorded); the plays and elements: ${JSON.stringify(lastState())}\n${host.output()}`);
        });
        await eventually(lastState, DEADLINE);
        const files = lastState().plays.filter((p) => p.scheme);
        assert.ok(files.some((p) => p.ok && p.scheme === "blob"), JSON.stringify(files));
        // Only the autoplay policy may refuse a play: an address the player cannot take fails otherwise.
        assert.deepEqual(files.filter((p) => p.ok === false && p.error !== "NotAllowedError"), [], "no sound failed");
      });
  } finally {
    await recording.stop();
    await sink.stop();
  }
});
