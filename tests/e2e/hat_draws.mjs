// The pigeon's hat as a page draws it, watched through CanvasRenderingContext2D.drawImage: a bird
// frame is a 32-pixel cell of the pigeon sheet (or its tinted copy) drawn 3.3 times its size, a hat
// a 42-pixel cell of the hat sheet (or a turned copy) drawn right after it.
import assert from 'node:assert/strict';

// Before the page's scripts: every drawImage with a source rectangle is noted while `__watchHats` is
// on, with where the current transform puts the centre of its destination.
export function watchDraws() {
  const draw = CanvasRenderingContext2D.prototype.drawImage;
  window.__draws = [];
  CanvasRenderingContext2D.prototype.drawImage = function (image, ...a) {
    if (window.__watchHats && a.length === 8) {
      const m = this.getTransform();
      const cx = a[4] + a[6] / 2, cy = a[5] + a[7] / 2;
      const source = image instanceof HTMLImageElement ? image.src.split('/').pop() : image.constructor.name;
      window.__draws.push({
        source, sx: a[0], sy: a[1], sw: a[2], sh: a[3], dw: a[6], w: Math.hypot(m.a, m.b) * a[6],
        canvas: this.canvas.id || `${this.canvas.width}x${this.canvas.height}`,
        x: m.a * cx + m.c * cy + m.e, y: m.b * cx + m.d * cy + m.f, flat: Math.abs(m.d) < Math.abs(m.a) * 0.9,
      });
    }
    return draw.call(this, image, ...a);
  };
}

// The bird frames drawn since the last call, each with the hat drawn over it (or null).
export async function takeBirds(page) {
  const draws = await page.evaluate(() => window.__draws.splice(0));
  const birds = [];
  for (const d of draws) {
    const birdSource = d.source === 'pigeon.png' || d.source === 'HTMLCanvasElement';
    // The pigeon is drawn 3.3 times its 32-pixel cell (the map's own 32-pixel tiles are smaller).
    if (birdSource && d.sw === 32 && d.sh === 32 && !d.flat && Math.abs(d.dw - 105.6) < 0.5) {
      birds.push({ ...d, row: d.sy / 32, frame: d.sx / 32, hat: null });
    } else if (d.sw === 42 && d.sh === 42 && birds.length && !birds.at(-1).hat) birds.at(-1).hat = d;
  }
  return birds;
}

// The hat sits on the head: its centre over the bird's cell (the head leans out of it a little when
// pecking) and in the cell's upper part, never down at the feet.
export function assertOnHead(bird, what) {
  assert.ok(bird.hat, `${what}: no hat over the bird`);
  const reach = bird.w / 2 + bird.hat.w / 4;
  assert.ok(Math.abs(bird.hat.x - bird.x) <= reach, `${what}: hat at x ${bird.hat.x}, bird at ${bird.x}`);
  assert.ok(bird.hat.y < bird.y + bird.w / 6 && bird.hat.y > bird.y - reach,
    `${what}: hat at y ${bird.hat.y}, bird at ${bird.y}`);
}
