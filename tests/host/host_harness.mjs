// Runs the desktop host under Xvfb for the host tests: a display of its own per
// test, a fresh HOME and data directory, the host's output as lines, and X11 looks
// at its windows.
import { spawn, execFile } from "node:child_process";
import { mkdtempSync, mkdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { promisify } from "node:util";

const execFileAsync = promisify(execFile);
// How long one awaited condition may take. Generous: on a loaded machine a page can
// take tens of seconds to start; a deadline only turns a hang into a failure.
export const DEADLINE = 120000;
// A whole test: a few conditions in a row, and the host's start and stop.
export const TEST_TIMEOUT = 5 * DEADLINE;
// Every outside tool gets a time limit: a stuck X server must fail the test, not hang it.
const run = (file, args, options = {}) => execFileAsync(file, args, { timeout: DEADLINE / 2, ...options });

const absolute = (p) => (p ? path.resolve(p) : p);
export const HOST = absolute(process.env.QWIB_HOST);
export const FIXTURE_HOST = absolute(process.env.QWIB_HOST_FIXTURE);
export const RENDER_HOST = absolute(process.env.QWIB_HOST_RENDER);
export const GAME_HOST = absolute(process.env.QWIB_HOST_GAME);
export const X11_CLOSE = absolute(process.env.QWIB_X11_CLOSE);
export const RESULTS = process.env.QWIB_TEST_RESULTS || "test-results/host";

// Runs `body` with a host on a display of its own; everything is stopped and
// removed afterwards, whatever the body did.
// With `keepFiles`, the host's files (its HOME and data) stay for the next run: pass the first
// host's `dir` as the next one's, and remove them with removeHostFiles() when done.
export async function withHost(executable, options, body) {
  const xvfb = await startXvfb();
  const host = new Host(executable, { display: xvfb.display, ...options });
  try {
    await body(host, xvfb.display);
  } catch (error) {
    // What the display and the host's processes looked like when it failed.
    if (error instanceof Error) error.stack = `${error.stack}${await failureContext(host, xvfb.display)}`;
    throw error;
  } finally {
    await host.stop();
    await xvfb.stop();
    if (!options.keepFiles) await host.removeFiles();
  }
}

let failures = 0;
async function failureContext(host, display) {
  const parts = [];
  const { exitCode, signalCode } = host.proc;
  parts.push(exitCode === null && signalCode === null ? "host: running" : `host: ended (${exitCode ?? signalCode})`);
  parts.push(`output (last 40 lines):\n${host.output().split("\n").slice(-40).join("\n")}`);
  const attempt = async (what, part) => {
    try {
      parts.push(await part());
    } catch (e) {
      parts.push(`${what}: not read (${e.message.split("\n")[0]})`);
    }
  };
  await attempt("window", async () => `window: ${JSON.stringify(await windowGeometry(display, "Qwib"))}`);
  await attempt("processes", async () => {
    const { stdout } = await run("ps", ["-o", "pid,ppid,stat,etime,time,args", "-p", String(host.proc.pid),
                                        "--ppid", String(host.proc.pid)]);
    return `processes:\n${stdout.trimEnd()}`;
  });
  await attempt("screen", async () => {
    const file = path.join(RESULTS, `failure-${process.pid}-${++failures}.png`);
    mkdirSync(RESULTS, { recursive: true });
    await run("import", ["-display", display, "-window", "root", file]);
    return `screen: ${file}`;
  });
  return `\nwhen it failed:\n${parts.join("\n")}`;
}

// The web processes may write their caches for a moment after the host is gone.
export async function removeHostFiles(dir) {
  for (let attempt = 0; attempt < 50; ++attempt) {
    try {
      rmSync(dir, { recursive: true, force: true });
      return;
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
}

// Starts Xvfb on a free display; answers {display, stop()}.
export async function startXvfb() {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const display = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      xvfb.kill("SIGKILL");
      reject(new Error("Xvfb did not report its display"));
    }, DEADLINE);
    let text = "";
    xvfb.stdio[3].on("data", (d) => {
      text += d;
      if (text.includes("\n")) {
        clearTimeout(timer);
        resolve(":" + text.trim());
      }
    });
    xvfb.on("exit", (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
  const exited = new Promise((resolve) => xvfb.on("exit", resolve));
  // The display is named once the server listens; a loaded machine has been seen to refuse the
  // host's first connection all the same, so the test waits until a client gets in.
  try {
    await eventually(async () => {
      try {
        await run("xdpyinfo", ["-display", display]);
        return true;
      } catch {
        return false;
      }
    }, DEADLINE, 200);
  } catch (error) {
    xvfb.kill("SIGKILL");
    throw new Error(`Xvfb on ${display} took no client: ${error.message}`);
  }
  return {
    display,
    async stop() {
      xvfb.kill("SIGTERM");
      const timer = setTimeout(() => xvfb.kill("SIGKILL"), 5000);
      await exited;
      clearTimeout(timer);
    },
  };
}

// A host process with its output collected as lines.
export class Host {
  constructor(executable, { display, page, env = {}, dir }) {
    this.dir = dir ?? mkdtempSync(path.join(tmpdir(), "qwib-host-"));
    this.home = path.join(this.dir, "home");
    this.cwd = path.join(this.dir, "cwd");
    mkdirSync(this.home, { recursive: true });
    mkdirSync(this.cwd, { recursive: true });
    const childEnv = {
      PATH: process.env.PATH,
      DISPLAY: display,
      HOME: this.home,
      XDG_DATA_HOME: path.join(this.home, ".local/share"),
      XDG_CACHE_HOME: path.join(this.home, ".cache"),
      XDG_CONFIG_HOME: path.join(this.home, ".config"),
      NO_AT_BRIDGE: "1",
      ...env,
    };
    if (page) childEnv.QWIB_FIXTURE_PAGE = page;
    this.stdout = [];
    this.stderr = [];
    this.waiters = [];
    this.proc = spawn(executable, [], { cwd: this.cwd, env: childEnv, stdio: ["ignore", "pipe", "pipe"] });
    this.exited = new Promise((resolve) => {
      this.proc.on("exit", (code, signal) => resolve({ code, signal }));
      this.proc.on("error", (error) => resolve({ code: null, signal: null, error }));
    });
    this.startedAt = Date.now();
    for (const [stream, lines] of [[this.proc.stdout, this.stdout], [this.proc.stderr, this.stderr]]) {
      let rest = "";
      stream.on("data", (d) => {
        rest += d;
        const parts = rest.split("\n");
        rest = parts.pop();
        for (const line of parts) {
          lines.push({ line, at: Date.now() });
          this.waiters = this.waiters.filter((w) => !w(line));
        }
      });
    }
  }

  // Resolves with the first line (of either stream) matching `pattern`, old or new.
  waitForLine(pattern, timeoutMs = DEADLINE) {
    const seen = [...this.stdout, ...this.stderr].find((l) => pattern.test(l.line));
    if (seen) return Promise.resolve(seen.line);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no line ${pattern} in time:\n${this.output()}`)), timeoutMs);
      // A watcher for a line that never comes (a failure report) must not keep the file running.
      timer.unref();
      this.waiters.push((line) => {
        if (!pattern.test(line)) return false;
        clearTimeout(timer);
        resolve(line);
        return true;
      });
    });
  }

  // The JSON that a fixture page reported under `name`.
  async report(name, timeoutMs) {
    const line = await this.waitForLine(new RegExp(`QWIB-FIXTURE ${name} `), timeoutMs);
    return JSON.parse(line.slice(line.indexOf(`QWIB-FIXTURE ${name} `) + 14 + name.length));
  }

  lines(pattern) {
    return [...this.stdout, ...this.stderr].filter((l) => pattern.test(l.line)).map((l) => l.line);
  }

  output() {
    return [...this.stdout.map((l) => "out: " + l.line), ...this.stderr.map((l) => "err: " + l.line)].join("\n");
  }

  async waitForExit(timeoutMs = DEADLINE) {
    let timer;
    const timeout = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`host still running:\n${this.output()}`)), timeoutMs);
    });
    try {
      return await Promise.race([this.exited, timeout]);
    } finally {
      clearTimeout(timer);
    }
  }

  // Only the host's own process is signalled: its web processes follow it.
  async stop() {
    if (this.proc.exitCode === null && this.proc.signalCode === null) {
      this.proc.kill("SIGKILL");
      await this.exited;
    }
  }

  async removeFiles() {
    await removeHostFiles(this.dir);
  }
}

// The geometry of the top-level window titled `title`, or null.
export async function windowGeometry(display, title) {
  try {
    const { stdout } = await run("xwininfo", ["-display", display, "-name", title]);
    const num = (key) => Number(new RegExp(`${key}:\\s+(-?\\d+)`).exec(stdout)[1]);
    return { width: num("Width"), height: num("Height"), mapped: /Map State: IsViewable/.test(stdout) };
  } catch {
    return null;
  }
}

// Polls until `check` answers something truthy.
export async function eventually(check, timeoutMs = DEADLINE, stepMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error("condition not met in time");
    await new Promise((r) => setTimeout(r, stepMs));
  }
}

// Asks the window titled `title` to close, as a window manager's close button does.
export async function closeWindow(display, title) {
  await run(X11_CLOSE, [title], { env: { ...process.env, DISPLAY: display } });
}

// The picture of the top-level window titled `title` alone.
export async function windowScreenshot(display, title, file) {
  mkdirSync(path.dirname(file), { recursive: true });
  const { stdout } = await run("xwininfo", ["-display", display, "-name", title]);
  const id = /Window id: (0x[0-9a-f]+)/i.exec(stdout)[1];
  await run("import", ["-display", display, "-window", id, file]);
}
