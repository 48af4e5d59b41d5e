// Texts that run out of their boxes, are clipped, or cover each other, and buttons that overlap,
// under the elements matching a selector: loaded into a page by the interface-frame spec in
// Chromium and by the host tests' probe in WebKit.
window.qwibTextOverflows = function (sel) {
  const bad = [];
  const within = (a, b) => a.left >= b.left - 1 && a.right <= b.right + 1 && a.top >= b.top - 1 && a.bottom <= b.bottom + 1;
  const overlap = (a, b) => Math.max(0, Math.min(a.right, b.right) - Math.max(a.left, b.left)) *
    Math.max(0, Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top));
  const name = (el) => el.id || `${el.tagName.toLowerCase()}.${[...el.classList].join('.')}`;
  const shown = (el) => { const s = getComputedStyle(el); return s.display !== 'none' && s.visibility !== 'hidden'; };
  const hides = (v) => v === 'hidden' || v === 'clip';
  const walk = (el) => {
    if (!shown(el)) return;
    const style = getComputedStyle(el);
    const box = el.getBoundingClientRect();
    for (const node of el.childNodes) {
      if (node.nodeType !== Node.TEXT_NODE || !node.textContent.trim()) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      if (!within(range.getBoundingClientRect(), box)) bad.push(`${name(el)}: "${node.textContent.trim()}" runs out of its box`);
    }
    if (el.textContent.trim()) {
      if (el.scrollWidth > el.clientWidth + 1 && style.overflowX !== 'visible') {
        bad.push(`${name(el)}: clipped sideways (${el.scrollWidth} > ${el.clientWidth})`);
      }
      if (el.scrollHeight > el.clientHeight + 1 && hides(style.overflowY)) {
        bad.push(`${name(el)}: clipped at the bottom (${el.scrollHeight} > ${el.clientHeight})`);
      }
    }
    const texts = [];
    for (const node of el.childNodes) {
      if (node.nodeType === Node.TEXT_NODE && node.textContent.trim()) {
        const range = document.createRange();
        range.selectNodeContents(node);
        texts.push({ what: node.textContent.trim(), boxes: [...range.getClientRects()] });
      } else if (node.nodeType === Node.ELEMENT_NODE && shown(node) && node.textContent.trim()) {
        texts.push({ what: node.textContent.trim(), boxes: [...node.getClientRects()] });  // a line box each
      }
    }
    const cover = (a, b) => a.boxes.some((x) => b.boxes.some((y) => overlap(x, y) > 1));
    for (let i = 0; i < texts.length; i++) {
      for (let j = i + 1; j < texts.length; j++) {
        if (cover(texts[i], texts[j])) {
          bad.push(`${name(el)}: "${texts[i].what}" and "${texts[j].what}" cover each other`);
        }
      }
    }
    const buttons = [...el.children].filter((c) => /^(BUTTON|A)$/.test(c.tagName) && shown(c));
    for (let i = 0; i < buttons.length; i++) {
      for (let j = i + 1; j < buttons.length; j++) {
        if (overlap(buttons[i].getBoundingClientRect(), buttons[j].getBoundingClientRect()) > 1) {
          bad.push(`${name(buttons[i])} and ${name(buttons[j])} overlap`);
        }
      }
    }
    for (const child of el.children) walk(child);
  };
  const roots = [...document.querySelectorAll(sel)];
  for (const r of roots) walk(r);
  return { count: roots.length, bad };
};

// The measure itself catches planted faults: a clipped label, two stacked buttons, a badge over a label.
window.qwibPlantedTextFaults = function () {
  const plant = document.createElement('div');
  plant.id = 'planted-overflow';
  plant.innerHTML = '<span style="display:block;width:40px;overflow:hidden;white-space:nowrap">a label far too long</span>' +
    '<button style="position:absolute;left:0;top:0">one</button><button style="position:absolute;left:4px;top:0">two</button>' +
    '<span style="position:relative;display:inline-block">label<b style="position:absolute;right:0;top:0">+9</b></span>';
  plant.style.cssText = 'position:fixed;left:0;top:0;width:200px;height:60px';
  document.body.append(plant);
  const { bad } = window.qwibTextOverflows('#planted-overflow');
  plant.remove();
  return {
    clipped: bad.some((b) => /clipped sideways/.test(b)),
    overlap: bad.some((b) => /overlap/.test(b)),
    cover: bad.some((b) => /"label" and "\+9" cover each other/.test(b)),
  };
};
