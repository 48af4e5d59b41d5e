// Writes sprite.png, the 16 x 16 sprite of the canvas fixture: four coloured
// quadrants, a transparent top row, a half-transparent right column and a white
// dot at (1, 1). No gAMA or cHRM chunk, so browsers draw the bytes as they are.
//   node tests/e2e/canvas_fixture/make_sprite.mjs
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

export function spritePixel(x, y) {
  if (y === 0) return [0, 0, 0, 0];
  if (x === 15) return [200, 100, 50, 128];
  if (x === 1 && y === 1) return [255, 255, 255, 255];
  if (y < 8) return x < 8 ? [220, 40, 40, 255] : [40, 200, 80, 255];
  return x < 8 ? [40, 80, 220, 255] : [240, 200, 40, 255];
}

function crc32(bytes) {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

function png() {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(16, 0);
  header.writeUInt32BE(16, 4);
  header[8] = 8;  // bit depth
  header[9] = 6;  // RGBA
  const rows = [];
  for (let y = 0; y < 16; y++) {
    rows.push(0);
    for (let x = 0; x < 16; x++) rows.push(...spritePixel(x, y));
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('IDAT', deflateSync(Buffer.from(rows))), chunk('IEND', Buffer.alloc(0)),
  ]);
}

if (import.meta.url === `file://${process.argv[1]}`) {
  writeFileSync(new URL('sprite.png', import.meta.url), png());
}
