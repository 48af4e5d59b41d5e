// The game's saves in the desktop host, on its real page with a probe loaded first
// (tests/host/game_probe): an export writes the file and the page shows its notice; a close
// writes what was played through the save manager before the window goes; and the next
// start, with only the IndexedDB copy left, loads it. The writer lock is a real Web Lock.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync, statSync } from "node:fs";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { GAME_HOST, TEST_TIMEOUT, closeWindow, removeHostFiles, withHost } from "./host_harness.mjs";

// The page must be the one that closes the window, however long its save takes here.
const NO_WATCHDOG = { QWIB_CLOSE_WATCHDOG_MS: "600000" };

test("an export writes the save file to Downloads and the page shows where", { timeout: TEST_TIMEOUT }, async () => {
  await withHost(GAME_HOST, { page: "index.html?probe=export" }, async (host) => {
    const r = await host.report("exported");
    assert.equal(r.error, false, r.notice);
    const downloads = path.join(host.home, "Downloads");
    const files = readdirSync(downloads).filter((f) => f.endsWith(".qwib"));
    assert.equal(files.length, 1, `files: ${files}`);
    assert.ok(r.notice.startsWith("Save exported to: "), r.notice);
    assert.ok(r.notice.includes(path.join(downloads, files[0])), r.notice);
    const text = readFileSync(path.join(downloads, files[0]), "utf8");
    assert.match(text, /^[A-Za-z0-9+/]+=*$/, "the file holds a save text");
  });
});

test("a close writes the played state through the save manager, and a restart loads it from IndexedDB",
  { timeout: TEST_TIMEOUT }, async () => {
    const dir = mkdtempSync(path.join(tmpdir(), "qwib-host-"));
    try {
      let played;
      await withHost(GAME_HOST, { page: "index.html?probe=first", env: NO_WATCHDOG, dir, keepFiles: true },
        async (host, display) => {
          played = await host.report("played");
          assert.ok(played.closingPlayTime > played.savedPlayTime + 5, JSON.stringify(played));
          await closeWindow(display, "Qwib");
          const { code } = await host.waitForExit();
          assert.equal(code, 0, host.output());
          assert.deepEqual(host.lines(/^\[Qwib\] close failed/), [], "closed by the watchdog, not by the page");
        });
      await withHost(GAME_HOST, { page: "index.html?probe=second", dir, keepFiles: true }, async (host) => {
        const r = await host.report("restarted");
        // What the close wrote, not the forced save 7 s of play before it (nor a fresh state); the
        // restarted page may have played and saved a moment since.
        const what = `${JSON.stringify(r)} after ${JSON.stringify(played)}`;
        assert.ok(r.loadedPlayTime >= played.closingPlayTime - 1e-6, what);
        assert.ok(r.loadedPlayTime < played.closingPlayTime + 60, what);
        assert.ok(r.dbPlayTime >= played.closingPlayTime - 1e-6, what);
      });
    } finally {
      await removeHostFiles(dir);
    }
  });

test("the page writes its saves under a real Web Lock that WebKit refuses to a second holder",
  { timeout: TEST_TIMEOUT }, async () => {
    await withHost(GAME_HOST, { page: "index.html?probe=lock" }, async (host) => {
      const r = await host.report("lock");
      assert.equal(r.writer.length, 1, JSON.stringify(r));
      assert.equal(r.refused, true, "a second request for the held lock gets none");
      assert.equal(r.anotherTabActive, false);
      assert.equal(r.saved, true);
    });
  });

test("an import while the current save is as large as the page keeps downloads that save first",
  { timeout: TEST_TIMEOUT }, async () => {
    await withHost(GAME_HOST, { page: "index.html?probe=import-large" }, async (host) => {
      const r = await host.report("imported");
      assert.deepEqual(r.large, { ok: true, reason: "" }, "the large save is the current one");
      assert.deepEqual(r.small, { ok: true, reason: "" }, JSON.stringify(r.messages));
      assert.ok(r.playTime >= 4242 && r.playTime < 4242 + 600, `the import is applied: ${r.playTime}`);
      const downloads = path.join(host.home, "Downloads");
      const backups = readdirSync(downloads).filter((f) => /^qwib_save_before_import_\d+(_\d+)?\.qwib$/.test(f))
        .map((f) => ({ f, size: statSync(path.join(downloads, f)).size })).sort((a, b) => a.size - b.size);
      assert.equal(backups.length, 2, JSON.stringify(backups));
      const largest = backups[1];
      // As large as the page keeps: within 8 KiB under the limit less the reader's 64 KiB headroom.
      const keeps = 2097152 - 65536;
      assert.ok(largest.size > keeps - 8192 && largest.size <= keeps, JSON.stringify(largest));
      assert.match(readFileSync(path.join(downloads, largest.f), "utf8"), /^[A-Za-z0-9+/]+=*$/);
    });
  });

test("two programs on one profile: one writes, the other says Qwib is already open; a crash frees it",
  { timeout: TEST_TIMEOUT }, async () => {
    const dir = mkdtempSync(path.join(tmpdir(), "qwib-host-"));
    const options = { page: "index.html?probe=profile", dir, keepFiles: true };
    try {
      await withHost(GAME_HOST, options, async (first) => {
        const writer = await first.report("profile");
        assert.deepEqual({ ...writer, writes: writer.writes > 0 },
                         { anotherTabActive: false, view: null, title: null, writes: true });
        await withHost(GAME_HOST, options, async (second) => {
          assert.deepEqual(await second.report("profile"),
                           { anotherTabActive: true, view: "other-tab", title: "QWIB IS ALREADY OPEN", writes: 0 });
        });
        // A crash: the kernel drops the lock with the process.
        first.proc.kill("SIGKILL");
        await first.waitForExit();
      });
      await withHost(GAME_HOST, options, async (next) => {
        const r = await next.report("profile");
        assert.equal(r.anotherTabActive, false, JSON.stringify(r));
        assert.ok(r.writes > 0, JSON.stringify(r));
      });
    } finally {
      await removeHostFiles(dir);
    }
  });
