// Canvas2D's replay for game/browser/web/web_canvas_backend.cpp. C++ records
// every drawing call into one buffer in wasm memory; qwib_canvas_replay runs it
// in one call per frame. The format is game/browser/canvas_commands.h: keep the
// opcode numbers and keyword lists below in step with its enums.
mergeInto(LibraryManager.library, {
  $qwibCanvas: {
    canvases: {},   // id -> {el, ctx, own}
    gradients: {},
    patterns: {},
    strings: [],
    scratch: null,  // a 1 x 1 context: gradients, patterns and text widths come from it
    sink: null,     // where commands for a missing canvas go
    measureFont: null,
    fontsChanged: null,
    reported: 0,
    composite: ['source-over', 'source-in', 'source-out', 'source-atop', 'destination-over', 'destination-in',
      'destination-out', 'destination-atop', 'lighter', 'copy', 'xor', 'multiply', 'screen', 'overlay', 'darken',
      'lighten', 'color-dodge', 'color-burn', 'hard-light', 'soft-light', 'difference', 'exclusion', 'hue',
      'saturation', 'color', 'luminosity'],
    align: ['start', 'end', 'left', 'right', 'center'],
    baseline: ['alphabetic', 'top', 'hanging', 'middle', 'ideographic', 'bottom'],
    cap: ['butt', 'round', 'square'],
    join: ['miter', 'round', 'bevel'],
    rule: ['nonzero', 'evenodd'],
    repeat: ['repeat', 'repeat-x', 'repeat-y', 'no-repeat'],
  },

  $qwibCanvasScratch__deps: ['$qwibCanvas'],
  $qwibCanvasScratch: function () {
    if (!qwibCanvas.scratch) {
      var c = document.createElement('canvas');
      c.width = c.height = 1;
      qwibCanvas.scratch = c.getContext('2d');
      var s = document.createElement('canvas');
      s.width = s.height = 1;
      qwibCanvas.sink = s.getContext('2d');
    }
    return qwibCanvas.scratch;
  },

  // An image element that can be drawn, or a canvas element; null otherwise.
  $qwibCanvasSource__deps: ['$qwibCanvas', '$qwibImages'],
  $qwibCanvasSource: function (kind, id) {
    if (kind === 0) {
      var img = qwibImages.table[id];
      return img && img.complete && img.naturalWidth > 0 ? img : null;
    }
    var c = qwibCanvas.canvases[id];
    return c && c.el.width > 0 && c.el.height > 0 ? c.el : null;
  },

  qwib_canvas_init__deps: ['$qwibCanvas', '$qwibCanvasScratch'],
  qwib_canvas_init: function (notify, owner) {
    qwibCanvasScratch();
    qwibCanvas.fontsChanged = function () {
      qwibCanvas.measureFont = null;
      {{{ makeDynCall('vi', 'notify') }}}(owner);
    };
    if (document.fonts && document.fonts.addEventListener) {
      document.fonts.addEventListener('loadingdone', function () { qwibCanvas.fontsChanged(); });
    }
  },

  qwib_canvas_bind__deps: ['$qwibCanvas', '$qwibTextFromWasm'],
  qwib_canvas_bind: function (id, elementIdPtr, alpha, sizePtr) {
    var el = document.getElementById(qwibTextFromWasm(elementIdPtr));
    if (!el || el.tagName !== 'CANVAS') return 0;
    var ctx = el.getContext('2d', { alpha: !!alpha });
    if (!ctx) return 0;
    qwibCanvas.canvases[id] = { el: el, ctx: ctx, own: false };
    HEAP32[sizePtr >> 2] = el.width;
    HEAP32[(sizePtr >> 2) + 1] = el.height;
    return 1;
  },

  qwib_canvas_measure__deps: ['$qwibCanvas', '$qwibCanvasScratch', '$qwibTextFromWasm'],
  qwib_canvas_measure: function (fontPtr, textPtr) {
    var ctx = qwibCanvasScratch();
    var font = qwibTextFromWasm(fontPtr);
    if (qwibCanvas.measureFont !== font) {
      ctx.font = font;
      qwibCanvas.measureFont = font;
    }
    return ctx.measureText(qwibTextFromWasm(textPtr)).width;
  },

  qwib_canvas_read__deps: ['$qwibCanvas'],
  qwib_canvas_read: function (id, x, y, w, h, out) {
    var c = qwibCanvas.canvases[id];
    if (!c) return 0;
    try {
      HEAPU8.set(c.ctx.getImageData(x, y, w, h).data, out);
      return 1;
    } catch (e) {
      return 0;
    }
  },

  // Whether `filter` works: WebKitGTK has the property on no context, or one that does nothing.
  qwib_canvas_native_filter: function () {
    try {
      var c = document.createElement('canvas');
      c.width = c.height = 1;
      var ctx = c.getContext('2d');
      if (!('filter' in ctx)) return 0;
      ctx.filter = 'invert(1)';
      ctx.fillStyle = '#000';
      ctx.fillRect(0, 0, 1, 1);
      return ctx.getImageData(0, 0, 1, 1).data[0] > 200 ? 1 : 0;
    } catch (e) {
      return 0;
    }
  },

  qwib_canvas_replay__deps: ['$qwibCanvas', '$qwibCanvasScratch', '$qwibCanvasSource', '$qwibTextFromWasm'],
  qwib_canvas_replay: function (ptr, len) {
    var S = qwibCanvas;
    var scratch = qwibCanvasScratch();
    // Views left on a memory that has grown since (one web view was seen to keep them) are renewed
    // before the commands are read.
    if (ptr + len > HEAPU8.length && typeof wasmMemory !== 'undefined' && wasmMemory.buffer.byteLength >= ptr + len) {
      updateGlobalBufferAndViews(wasmMemory.buffer);
    }
    var view = new DataView(HEAPU8.buffer, ptr, len);
    var p = 0;
    var ctx = S.sink;
    var END = {};
    function need(n) { if (p + n > len) throw END; }
    function u8() { need(1); return view.getUint8(p++); }
    function i32() { need(4); var v = view.getInt32(p, true); p += 4; return v; }
    function u32() { need(4); var v = view.getUint32(p, true); p += 4; return v; }
    function f64() { need(8); var v = view.getFloat64(p, true); p += 8; return v; }
    function str() { return S.strings[u32()]; }
    function paint(table) { var v = table[i32()]; return v === undefined ? null : v; }
    while (p < len) {
      var op = u8();
      try {
        switch (op) {
          case 1: { var sid = u32(); var n = u32(); need(n); S.strings[sid] = qwibTextFromWasm(ptr + p, n); p += n; break; }
          case 2: S.strings = []; break;
          case 3: { var t = S.canvases[i32()]; ctx = t ? t.ctx : S.sink; break; }
          case 4: {
            var cid = i32(); var el = document.createElement('canvas');
            el.width = i32(); el.height = i32();
            S.canvases[cid] = { el: el, ctx: el.getContext('2d'), own: true };
            break;
          }
          case 5: { var rc = S.canvases[i32()]; var rw = i32(); var rh = i32(); if (rc) { rc.el.width = rw; rc.el.height = rh; } break; }
          case 6: {
            var did = i32(); var dc = S.canvases[did];
            if (dc && dc.own) { dc.el.width = 0; dc.el.height = 0; }
            if (dc && ctx === dc.ctx) ctx = S.sink;
            delete S.canvases[did];
            break;
          }
          case 7: { var lg = i32(); S.gradients[lg] = scratch.createLinearGradient(f64(), f64(), f64(), f64()); break; }
          case 8: { var rg = i32(); S.gradients[rg] = scratch.createRadialGradient(f64(), f64(), f64(), f64(), f64(), f64()); break; }
          case 9: { var g = S.gradients[i32()]; var off = f64(); var col = str(); if (g) g.addColorStop(off, col); break; }
          case 10: delete S.gradients[i32()]; break;
          case 11: {
            var pid = i32(); var kind = u8(); var src = qwibCanvasSource(kind, i32()); var rep = S.repeat[u8()];
            S.patterns[pid] = src ? scratch.createPattern(src, rep) : null;
            break;
          }
          case 12: delete S.patterns[i32()]; break;
          case 13: ctx.save(); break;
          case 14: ctx.restore(); break;
          case 15: ctx.setTransform(f64(), f64(), f64(), f64(), f64(), f64()); break;
          case 16: ctx.transform(f64(), f64(), f64(), f64(), f64(), f64()); break;
          case 17: ctx.translate(f64(), f64()); break;
          case 18: ctx.scale(f64(), f64()); break;
          case 19: ctx.rotate(f64()); break;
          case 20: ctx.resetTransform(); break;
          case 21: ctx.globalAlpha = f64(); break;
          case 22: ctx.globalCompositeOperation = S.composite[u8()]; break;
          case 23: ctx.imageSmoothingEnabled = u8() !== 0; break;
          case 24: ctx.fillStyle = str(); break;
          case 25: { var fg = paint(S.gradients); if (fg) ctx.fillStyle = fg; break; }
          case 26: { var fp = paint(S.patterns); if (fp) ctx.fillStyle = fp; break; }
          case 27: ctx.strokeStyle = str(); break;
          case 28: { var sg = paint(S.gradients); if (sg) ctx.strokeStyle = sg; break; }
          case 29: { var sp = paint(S.patterns); if (sp) ctx.strokeStyle = sp; break; }
          case 30: ctx.lineWidth = f64(); break;
          case 31: ctx.lineCap = S.cap[u8()]; break;
          case 32: ctx.lineJoin = S.join[u8()]; break;
          case 33: ctx.miterLimit = f64(); break;
          case 34: { var dn = u32(); var dash = []; for (var di = 0; di < dn; di++) dash.push(f64()); ctx.setLineDash(dash); break; }
          case 35: ctx.lineDashOffset = f64(); break;
          case 36: ctx.font = str(); break;
          case 37: ctx.textAlign = S.align[u8()]; break;
          case 38: ctx.textBaseline = S.baseline[u8()]; break;
          case 39: ctx.shadowColor = str(); break;
          case 40: ctx.shadowBlur = f64(); break;
          case 41: ctx.shadowOffsetX = f64(); break;
          case 42: ctx.shadowOffsetY = f64(); break;
          case 43: ctx.filter = str(); break;
          case 44: ctx.fillRect(f64(), f64(), f64(), f64()); break;
          case 45: ctx.strokeRect(f64(), f64(), f64(), f64()); break;
          case 46: ctx.clearRect(f64(), f64(), f64(), f64()); break;
          case 47: ctx.beginPath(); break;
          case 48: ctx.closePath(); break;
          case 49: ctx.moveTo(f64(), f64()); break;
          case 50: ctx.lineTo(f64(), f64()); break;
          case 51: ctx.rect(f64(), f64(), f64(), f64()); break;
          case 52: ctx.roundRect(f64(), f64(), f64(), f64(), f64()); break;
          case 53: ctx.arc(f64(), f64(), f64(), f64(), f64(), u8() !== 0); break;
          case 54: ctx.arcTo(f64(), f64(), f64(), f64(), f64()); break;
          case 55: ctx.ellipse(f64(), f64(), f64(), f64(), f64(), f64(), f64(), u8() !== 0); break;
          case 56: ctx.quadraticCurveTo(f64(), f64(), f64(), f64()); break;
          case 57: ctx.bezierCurveTo(f64(), f64(), f64(), f64(), f64(), f64()); break;
          case 58: ctx.fill(S.rule[u8()]); break;
          case 59: ctx.stroke(); break;
          case 60: ctx.clip(S.rule[u8()]); break;
          case 61: { var s1 = qwibCanvasSource(u8(), i32()); var x1 = f64(); var y1 = f64(); if (s1) ctx.drawImage(s1, x1, y1); break; }
          case 62: {
            var s2 = qwibCanvasSource(u8(), i32()); var a2 = [f64(), f64(), f64(), f64()];
            if (s2) ctx.drawImage(s2, a2[0], a2[1], a2[2], a2[3]);
            break;
          }
          case 63: {
            var s3 = qwibCanvasSource(u8(), i32()); var a3 = [f64(), f64(), f64(), f64(), f64(), f64(), f64(), f64()];
            if (s3) ctx.drawImage(s3, a3[0], a3[1], a3[2], a3[3], a3[4], a3[5], a3[6], a3[7]);
            break;
          }
          case 64:
          case 65: {
            var text = str(); var tx = f64(); var ty = f64(); var hasMax = u8(); var max = f64();
            if (op === 64) { if (hasMax) ctx.fillText(text, tx, ty, max); else ctx.fillText(text, tx, ty); }
            else if (hasMax) ctx.strokeText(text, tx, ty, max); else ctx.strokeText(text, tx, ty);
            break;
          }
          case 67: {
            var rid = i32(); var rel = document.createElement('canvas');
            rel.width = i32(); rel.height = i32();
            S.canvases[rid] = { el: rel, ctx: rel.getContext('2d', { willReadFrequently: true }), own: true };
            break;
          }
          case 66: {
            var iw = i32(); var ih = i32(); var ix = f64(); var iy = f64(); var bytes = iw * ih * 4;
            need(bytes);
            var data = new Uint8ClampedArray(HEAPU8.buffer, ptr + p, bytes);
            p += bytes;
            ctx.putImageData(new ImageData(data, iw, ih), ix, iy);
            break;
          }
          default:
            throw END;
        }
      } catch (e) {
        if (e === END) {
          console.error('canvas commands malformed at byte ' + p);
          break;
        }
        // One failing call (a bad colour stop, a negative radius) must not stop the frame.
        if (S.reported++ < 5) console.error('canvas command ' + op + ' failed: ' + e);
      }
    }
  },
});
