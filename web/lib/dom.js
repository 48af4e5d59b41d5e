// The document for game/browser/web/web_dom_impl.cpp. Elements are found by id on
// every call; "<html>" and "<body>" name the document's own elements. Texts come in
// as UTF-8 pointers; texts going out are malloc'd UTF-8 that C++ frees (0: none).
mergeInto(LibraryManager.library, {
  $qwibDomElement__deps: ['$qwibTextFromWasm'],
  $qwibDomElement: function (idPtr) {
    if (typeof document === 'undefined') return null;
    var id = qwibTextFromWasm(idPtr);
    if (id === '<html>') return document.documentElement;
    if (id === '<body>') return document.body;
    return document.getElementById(id);
  },

  // Strings for C++ in one malloc'd block (game/browser/web/web_js_strings.h): a
  // count, then each string as its byte length and its bytes, padded to 4 bytes.
  $qwibPackStrings__deps: ['malloc', '$qwibTextBytes', '$qwibTextWrite'],
  $qwibPackStrings: function (list) {
    var size = 4;
    var lengths = [];
    for (var i = 0; i < list.length; i++) {
      lengths.push(qwibTextBytes(list[i]));
      size += 4 + ((lengths[i] + 4) & ~3);
    }
    var ptr = _malloc(size);
    HEAPU32[ptr >> 2] = list.length;
    var at = ptr + 4;
    for (var j = 0; j < list.length; j++) {
      HEAPU32[at >> 2] = lengths[j];
      qwibTextWrite(list[j], at + 4);
      at += 4 + ((lengths[j] + 4) & ~3);
    }
    return ptr;
  },

  $qwibDomListeners: {},

  qwib_dom_has_document: function () {
    return typeof document !== 'undefined' && document !== null ? 1 : 0;
  },

  qwib_dom_exists__deps: ['$qwibDomElement'],
  qwib_dom_exists: function (idPtr) {
    return qwibDomElement(idPtr) ? 1 : 0;
  },

  qwib_dom_create__deps: ['$qwibDomElement', '$qwibTextFromWasm'],
  qwib_dom_create: function (parentPtr, tagPtr, idPtr) {
    var parent = qwibDomElement(parentPtr);
    if (!parent) return 0;
    var el = document.createElement(qwibTextFromWasm(tagPtr));
    var id = qwibTextFromWasm(idPtr);
    if (id) el.id = id;
    parent.appendChild(el);
    return 1;
  },

  qwib_dom_remove__deps: ['$qwibDomElement'],
  qwib_dom_remove: function (idPtr) {
    var el = qwibDomElement(idPtr);
    if (el) el.remove();
  },

  qwib_dom_set_markup__deps: ['$qwibDomElement', '$qwibTextFromWasm'],
  qwib_dom_set_markup: function (idPtr, htmlPtr, append) {
    var el = qwibDomElement(idPtr);
    if (!el) return 0;
    if (append) el.insertAdjacentHTML('beforeend', qwibTextFromWasm(htmlPtr));
    else el.innerHTML = qwibTextFromWasm(htmlPtr);
    return 1;
  },

  qwib_dom_set_text__deps: ['$qwibDomElement', '$qwibTextFromWasm'],
  qwib_dom_set_text: function (idPtr, textPtr) {
    var el = qwibDomElement(idPtr);
    if (!el) return 0;
    el.textContent = qwibTextFromWasm(textPtr);
    return 1;
  },

  qwib_dom_set_attribute__deps: ['$qwibDomElement', '$qwibTextFromWasm'],
  qwib_dom_set_attribute: function (idPtr, namePtr, valuePtr) {
    var el = qwibDomElement(idPtr);
    if (!el) return 0;
    if (valuePtr) el.setAttribute(qwibTextFromWasm(namePtr), qwibTextFromWasm(valuePtr));
    else el.removeAttribute(qwibTextFromWasm(namePtr));
    return 1;
  },

  qwib_dom_get_attribute__deps: ['$qwibDomElement', '$qwibTextToWasm', '$qwibTextFromWasm'],
  qwib_dom_get_attribute: function (idPtr, namePtr) {
    var el = qwibDomElement(idPtr);
    var value = el ? el.getAttribute(qwibTextFromWasm(namePtr)) : null;
    return value === null ? 0 : qwibTextToWasm(value);
  },

  // mode 0: remove, 1: add, 2: query. Returns whether the class is now set, -1 without the element.
  qwib_dom_class__deps: ['$qwibDomElement', '$qwibTextFromWasm'],
  qwib_dom_class: function (idPtr, namePtr, mode) {
    var el = qwibDomElement(idPtr);
    if (!el) return -1;
    var name = qwibTextFromWasm(namePtr);
    if (mode === 2) return el.classList.contains(name) ? 1 : 0;
    return el.classList.toggle(name, mode === 1) ? 1 : 0;
  },

  qwib_dom_set_style__deps: ['$qwibDomElement', '$qwibTextFromWasm'],
  qwib_dom_set_style: function (idPtr, propPtr, valuePtr) {
    var el = qwibDomElement(idPtr);
    if (!el || !el.style) return 0;
    var value = qwibTextFromWasm(valuePtr);
    if (value) el.style.setProperty(qwibTextFromWasm(propPtr), value);
    else el.style.removeProperty(qwibTextFromWasm(propPtr));
    return 1;
  },

  // parts: (address, byte length) pairs of the text, the class, then each style name and value.
  qwib_dom_update__deps: ['$qwibDomElement', '$qwibTextFromWasm'],
  qwib_dom_update: function (idPtr, partsPtr, count) {
    var el = qwibDomElement(idPtr);
    if (!el || !el.style) return 0;
    var at = partsPtr >> 2;
    var part = function (i) { return qwibTextFromWasm(HEAPU32[at + 2 * i], HEAPU32[at + 2 * i + 1]); };
    el.textContent = part(0);
    el.setAttribute('class', part(1));
    for (var i = 2, n = count >> 1; i + 1 < n; i += 2) {
      var value = part(i + 1);
      if (value) el.style.setProperty(part(i), value);
      else el.style.removeProperty(part(i));
    }
    return 1;
  },

  qwib_dom_focus__deps: ['$qwibDomElement'],
  qwib_dom_focus: function (idPtr) {
    var el = qwibDomElement(idPtr);
    if (!el || typeof el.focus !== 'function') return 0;
    el.focus();
    return document.activeElement === el ? 1 : 0;
  },

  qwib_dom_scroll_top__deps: ['$qwibDomElement'],
  qwib_dom_scroll_top: function (idPtr) {
    var el = qwibDomElement(idPtr);
    return el ? el.scrollTop : NaN;
  },

  qwib_dom_set_scroll_top__deps: ['$qwibDomElement'],
  qwib_dom_set_scroll_top: function (idPtr, top) {
    var el = qwibDomElement(idPtr);
    if (el) el.scrollTop = top;
  },

  qwib_dom_active_id__deps: ['$qwibTextToWasm'],
  qwib_dom_active_id: function () {
    var el = typeof document !== 'undefined' ? document.activeElement : null;
    return qwibTextToWasm(el && el !== document.body && el.id ? el.id : '');
  },

  qwib_dom_set_inert__deps: ['$qwibDomElement'],
  qwib_dom_set_inert: function (idPtr, on) {
    var el = qwibDomElement(idPtr);
    if (!el) return 0;
    el.inert = !!on;
    return 1;
  },

  qwib_dom_inert_body_children: function () {
    var count = 0;
    var children = document.body ? document.body.children : [];
    for (var i = 0; i < children.length; i++) {
      if (children[i] instanceof HTMLElement) {
        children[i].inert = true;
        count++;
      }
    }
    return count;
  },

  qwib_dom_meta_content__deps: ['$qwibTextToWasm', '$qwibTextFromWasm'],
  qwib_dom_meta_content: function (namePtr) {
    var metas = document.getElementsByTagName('meta');
    var name = qwibTextFromWasm(namePtr);
    for (var i = 0; i < metas.length; i++) {
      if (metas[i].getAttribute('name') === name) {
        var content = metas[i].getAttribute('content');
        return qwibTextToWasm(content === null ? '' : content);
      }
    }
    return 0;
  },

  qwib_dom_browser_language__deps: ['$qwibTextToWasm'],
  qwib_dom_browser_language: function () {
    var lang = typeof navigator !== 'undefined' && navigator.language ? String(navigator.language) : '';
    return qwibTextToWasm(lang);
  },

  // The event being dispatched, for the queries C++ makes from inside a handler.
  $qwibDomCurrent: { event: null },

  // One document listener per type and phase; C++ keeps the handlers. The record
  // goes over as one block of strings, a few numbers and one block of doubles
  // (deltaY, pointerId, flags, touch count, then id, x, y per touch); C++ answers
  // with 1 = preventDefault, 2 = stopPropagation. Listeners are not passive, so
  // wheel and touch handlers can cancel scrolling and zooming of the page.
  qwib_dom_listen__deps: ['$qwibDomListeners', '$qwibPackStrings', '$qwibDomCurrent', 'malloc', '$qwibTextFromWasm'],
  qwib_dom_listen: function (typePtr, capture) {
    var type = qwibTextFromWasm(typePtr);
    var key = (capture ? 'c:' : 'b:') + type;
    if (qwibDomListeners[key]) return;
    qwibDomListeners[key] = function (event) {
      var node = event.target;
      var el = node && node.nodeType === 1 ? node : node && node.parentElement ? node.parentElement : null;
      var hit = el && el.closest ? el.closest('[id],[data-action]') : null;
      var strings = [event.type, hit ? hit.id : '', typeof event.key === 'string' ? event.key : '',
        typeof event.code === 'string' ? event.code : '',
        typeof event.pointerType === 'string' ? event.pointerType : ''];
      if (hit && hit.dataset) {
        for (var name in hit.dataset) strings.push(name, hit.dataset[name]);
      }
      var mods = (event.altKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.shiftKey ? 4 : 0) | (event.metaKey ? 8 : 0);
      var x = typeof event.clientX === 'number' ? event.clientX : 0;
      var y = typeof event.clientY === 'number' ? event.clientY : 0;
      var touches = event.touches && typeof event.touches.length === 'number' ? event.touches : [];
      var extra = _malloc(8 * (4 + 3 * touches.length));
      var at = extra >> 3;
      HEAPF64[at] = typeof event.deltaY === 'number' ? (event.deltaMode === 1 ? event.deltaY * 16 : event.deltaY) : 0;
      HEAPF64[at + 1] = typeof event.pointerId === 'number' ? event.pointerId : 0;
      HEAPF64[at + 2] = (event.repeat ? 1 : 0) | (event.isPrimary ? 2 : 0);
      HEAPF64[at + 3] = touches.length;
      for (var t = 0; t < touches.length; t++) {
        HEAPF64[at + 4 + 3 * t] = touches[t].identifier;
        HEAPF64[at + 5 + 3 * t] = touches[t].clientX;
        HEAPF64[at + 6 + 3 * t] = touches[t].clientY;
      }
      var outer = qwibDomCurrent.event;
      qwibDomCurrent.event = event;
      var flags;
      try {
        flags = _qwib_dom_dispatch(capture, qwibPackStrings(strings), x, y,
          typeof event.button === 'number' ? event.button : 0,
          typeof event.buttons === 'number' ? event.buttons : 0, mods, extra);
      } finally {
        qwibDomCurrent.event = outer;
      }
      if (flags & 1) event.preventDefault();
      if (flags & 2) event.stopPropagation();
    };
    document.addEventListener(type, qwibDomListeners[key], { capture: !!capture, passive: false });
  },

  qwib_dom_rect__deps: ['$qwibDomElement'],
  qwib_dom_rect: function (idPtr, outPtr) {
    var el = qwibDomElement(idPtr);
    if (!el || !el.getBoundingClientRect) return 0;
    var r = el.getBoundingClientRect();
    HEAPF64[outPtr >> 3] = r.left;
    HEAPF64[(outPtr >> 3) + 1] = r.top;
    HEAPF64[(outPtr >> 3) + 2] = r.width;
    HEAPF64[(outPtr >> 3) + 3] = r.height;
    return 1;
  },

  $qwibDomEventElement__deps: ['$qwibDomCurrent'],
  $qwibDomEventElement: function () {
    var event = qwibDomCurrent.event;
    var node = event ? event.target : null;
    return node && node.nodeType === 1 ? node : node && node.parentElement ? node.parentElement : null;
  },

  qwib_dom_event_closest__deps: ['$qwibDomEventElement', '$qwibTextFromWasm'],
  qwib_dom_event_closest: function (selectorPtr) {
    var el = qwibDomEventElement();
    try {
      return el && el.closest && el.closest(qwibTextFromWasm(selectorPtr)) ? 1 : 0;
    } catch (e) {
      return 0;
    }
  },

  qwib_dom_event_scrollable__deps: ['$qwibDomEventElement'],
  qwib_dom_event_scrollable: function () {
    for (var el = qwibDomEventElement(); el && el !== document.body; el = el.parentElement) {
      var overflow = getComputedStyle(el).overflowY;
      if ((overflow === 'auto' || overflow === 'scroll') && el.scrollHeight > el.clientHeight) return 1;
    }
    return 0;
  },

  qwib_dom_event_closest_id__deps: ['$qwibDomEventElement', '$qwibTextFromWasm', '$qwibTextToWasm'],
  qwib_dom_event_closest_id: function (selectorPtr) {
    var el = qwibDomEventElement();
    try {
      var hit = el && el.closest ? el.closest(qwibTextFromWasm(selectorPtr)) : null;
      return hit && hit.id ? qwibTextToWasm(hit.id) : 0;
    } catch (e) {
      return 0;
    }
  },

  // --- layout reads ---
  qwib_dom_layout__deps: ['$qwibDomElement', '$qwibTextToWasm'],
  qwib_dom_layout: function (idPtr, outPtr) {
    var el = qwibDomElement(idPtr);
    if (!el || !el.isConnected || typeof el.offsetWidth !== 'number') return 0;
    HEAPF64[outPtr >> 3] = el.offsetLeft;
    HEAPF64[(outPtr >> 3) + 1] = el.offsetTop;
    HEAPF64[(outPtr >> 3) + 2] = el.offsetWidth;
    HEAPF64[(outPtr >> 3) + 3] = el.offsetHeight;
    var parent = el.offsetParent;
    return parent && parent.id ? qwibTextToWasm(parent.id) : 1;
  },

  qwib_dom_computed_style__deps: ['$qwibDomElement', '$qwibTextFromWasm', '$qwibTextToWasm'],
  qwib_dom_computed_style: function (idPtr, namePtr) {
    var el = qwibDomElement(idPtr);
    if (!el) return 0;
    return qwibTextToWasm(getComputedStyle(el).getPropertyValue(qwibTextFromWasm(namePtr)));
  },

  qwib_dom_input_value__deps: ['$qwibDomElement', '$qwibTextToWasm'],
  qwib_dom_input_value: function (idPtr) {
    var el = qwibDomElement(idPtr);
    return el && typeof el.value === 'string' ? qwibTextToWasm(el.value) : 0;
  },

  qwib_dom_inline_style__deps: ['$qwibDomElement', '$qwibTextFromWasm', '$qwibTextToWasm'],
  qwib_dom_inline_style: function (idPtr, namePtr) {
    var el = qwibDomElement(idPtr);
    if (!el || !el.style) return 0;
    return qwibTextToWasm(el.style.getPropertyValue(qwibTextFromWasm(namePtr)));
  },

  qwib_dom_query_ids__deps: ['$qwibTextFromWasm', '$qwibPackStrings'],
  qwib_dom_query_ids: function (selectorPtr) {
    var ids = [];
    try {
      var list = document.querySelectorAll(qwibTextFromWasm(selectorPtr));
      for (var i = 0; i < list.length; i++) if (list[i].id) ids.push(list[i].id);
    } catch (e) {}
    return qwibPackStrings(ids);
  },

  qwib_dom_contains__deps: ['$qwibDomElement'],
  qwib_dom_contains: function (ancestorPtr, idPtr) {
    var a = qwibDomElement(ancestorPtr);
    var el = qwibDomElement(idPtr);
    return a && el && a.contains(el) ? 1 : 0;
  },

  // --- observers; each reports to C++ by its number ---
  $qwibDomObservers: {},

  qwib_dom_observe_children__deps: ['$qwibDomElement', '$qwibDomObservers', '$qwibPackStrings'],
  qwib_dom_observe_children: function (idPtr, observerId) {
    var el = qwibDomElement(idPtr);
    if (!el || typeof MutationObserver === 'undefined') return 0;
    var observer = new MutationObserver(function (records) {
      var ids = [];
      records.forEach(function (r) {
        r.addedNodes.forEach(function (node) {
          if (node.nodeType !== 1) return;
          if (node.id) ids.push(node.id);
          node.querySelectorAll('[id]').forEach(function (d) { ids.push(d.id); });
        });
      });
      if (ids.length) _qwib_dom_observed(observerId, qwibPackStrings(ids));
    });
    observer.observe(el, { childList: true });
    qwibDomObservers[observerId] = observer;
    return 1;
  },

  qwib_dom_observe_resize__deps: ['$qwibDomElement', '$qwibDomObservers'],
  qwib_dom_observe_resize: function (idPtr, observerId) {
    var el = qwibDomElement(idPtr);
    if (!el || typeof ResizeObserver === 'undefined') return 0;
    var observer = new ResizeObserver(function () { _qwib_dom_observed(observerId, 0); });
    observer.observe(el);
    qwibDomObservers[observerId] = observer;
    return 1;
  },

  qwib_dom_disconnect__deps: ['$qwibDomObservers'],
  qwib_dom_disconnect: function (observerId) {
    var observer = qwibDomObservers[observerId];
    if (observer) observer.disconnect();
    delete qwibDomObservers[observerId];
  },

  // --- element animations ---
  $qwibDomAnimations: {},

  qwib_dom_animate__deps: ['$qwibDomElement', '$qwibDomAnimations', '$qwibTextFromWasm'],
  qwib_dom_animate: function (idPtr, keyframesPtr, duration, delay, easingPtr, fillPtr, animationId) {
    var el = qwibDomElement(idPtr);
    if (!el || typeof el.animate !== 'function') return 0;
    try {
      var animation = el.animate(JSON.parse(qwibTextFromWasm(keyframesPtr)), {
        duration: duration, delay: delay, easing: qwibTextFromWasm(easingPtr), fill: qwibTextFromWasm(fillPtr)
      });
      qwibDomAnimations[animationId] = animation;
      animation.onfinish = function () {
        if (qwibDomAnimations[animationId] !== animation) return;
        delete qwibDomAnimations[animationId];
        _qwib_dom_animation_finished(animationId);
      };
      return 1;
    } catch (e) {
      return 0;
    }
  },

  qwib_dom_cancel_animation__deps: ['$qwibDomAnimations'],
  qwib_dom_cancel_animation: function (animationId) {
    var animation = qwibDomAnimations[animationId];
    delete qwibDomAnimations[animationId];
    if (animation) animation.cancel();
  },

  // --- popovers and pointer capture ---
  qwib_dom_popover__deps: ['$qwibDomElement'],
  qwib_dom_popover: function (idPtr, show) {
    var el = qwibDomElement(idPtr);
    if (!el || typeof el.showPopover !== 'function') return 0;
    try {
      if (show) {
        if (el.getAttribute('popover') !== 'manual') el.setAttribute('popover', 'manual');
        if (!el.matches(':popover-open')) el.showPopover();
      } else if (el.matches(':popover-open')) {
        el.hidePopover();
      }
      return 1;
    } catch (e) {
      return 0;
    }
  },

  qwib_dom_pointer_capture__deps: ['$qwibDomElement'],
  qwib_dom_pointer_capture: function (idPtr, pointerId, on) {
    var el = qwibDomElement(idPtr);
    if (!el || typeof el.setPointerCapture !== 'function') return 0;
    try {
      if (on) el.setPointerCapture(pointerId);
      else if (el.hasPointerCapture(pointerId)) el.releasePointerCapture(pointerId);
      return 1;
    } catch (e) {
      return 0;
    }
  },

  // --- clipboard ---
  qwib_dom_clipboard_write__deps: ['$qwibTextFromWasm'],
  qwib_dom_clipboard_write: function (textPtr, callId) {
    var text = qwibTextFromWasm(textPtr);
    var done = function (ok) { _qwib_dom_clipboard_done(callId, ok ? 1 : 0); };
    try {
      if (!navigator.clipboard || typeof navigator.clipboard.writeText !== 'function') return done(false);
      navigator.clipboard.writeText(text).then(function () { done(true); }, function () { done(false); });
    } catch (e) {
      done(false);
    }
  },

  qwib_dom_copy_command__deps: ['$qwibTextFromWasm'],
  qwib_dom_copy_command: function (textPtr) {
    if (typeof document === 'undefined' || !document.body) return 0;
    var area = document.createElement('textarea');
    area.value = qwibTextFromWasm(textPtr);
    area.setAttribute('readonly', '');
    area.style.position = 'fixed';
    area.style.left = '-9999px';
    area.style.top = '0';
    area.style.opacity = '0';
    var before = document.activeElement;
    document.body.appendChild(area);
    var ok = false;
    try {
      area.focus();
      area.select();
      ok = !!document.execCommand('copy');
    } catch (e) {
      ok = false;
    }
    area.remove();
    if (before && before !== document.body && typeof before.focus === 'function') before.focus();
    return ok ? 1 : 0;
  },

  qwib_dom_open_window__deps: ['$qwibTextFromWasm'],
  qwib_dom_open_window: function (urlPtr, targetPtr, featuresPtr) {
    try {
      var w = window.open(qwibTextFromWasm(urlPtr), qwibTextFromWasm(targetPtr), qwibTextFromWasm(featuresPtr));
      // With noopener the browser answers null even when it opened the page.
      return w || /noopener/.test(qwibTextFromWasm(featuresPtr)) ? 1 : 0;
    } catch (e) {
      return 0;
    }
  },
});
