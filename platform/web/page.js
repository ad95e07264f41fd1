// The page's side of the web backend: it builds the DOM of the form and its controls,
// places them, and turns the browser's events into calls of the program's notification
// entries. It holds no behaviour of the controls: the program decides every value, step and
// text. Every text reaches the DOM as a text node, never as markup.

var TolvarnPage = (function () {
  'use strict';

  var elements = [null];
  // The program answers one notification at a time. While it waits inside one (a file is
  // being fetched, a message box is open), the browser's events wait in this queue, as a
  // desktop program's messages wait in its queue; the start-up runs before any of them.
  var queue = [];
  var busy = true;
  var ended = false;
  var menuBarHeight = 20;

  // The look of a small desktop window: system colours and fonts, fixed metrics.
  var style = document.createElement('style');
  style.textContent = [
    'html, body { margin: 0; height: 100%; overflow: hidden; background: #f0f0f0; }',
    'body { font: 12px system-ui, sans-serif; color: #000; }',
    '.tolvarn-form { position: fixed; inset: 0; }',
    '.tolvarn-menubar { display: flex; background: #f0f0f0; user-select: none; }',
    '.tolvarn-menu { padding: 0 7px; line-height: 20px; cursor: default; outline: none; }',
    '.tolvarn-menu.tolvarn-open, .tolvarn-menu:focus { background: #cce8ff; }',
    '.tolvarn-popup { position: fixed; z-index: 2; background: #f2f2f2; border: 1px solid #999;',
    '  padding: 2px 0; box-shadow: 2px 2px 3px rgba(0,0,0,0.3); outline: none; }',
    '.tolvarn-item { display: flex; padding: 0 20px 0 0; line-height: 22px; cursor: default;',
    '  white-space: nowrap; outline: none; }',
    '.tolvarn-item:focus { background: #91c9f7; }',
    '.tolvarn-check { display: inline-block; width: 24px; text-align: center; }',
    '.tolvarn-client { position: absolute; left: 0; right: 0; bottom: 0; overflow: hidden; }',
    '.tolvarn-client > * { position: absolute; box-sizing: border-box; }',
    '.tolvarn-label { background: Field; color: FieldText; white-space: pre; overflow: hidden;',
    '  line-height: 17px; }',
    '.tolvarn-viewport { border: 2px inset #d4d0c8; border-color: #808080 #fff #fff #808080;',
    '  overflow: hidden; outline: none; }',
    '.tolvarn-viewport:focus-visible { outline: 1px dotted #000; outline-offset: -2px; }',
    '.tolvarn-viewport canvas { display: block; image-rendering: pixelated; }',
    '.tolvarn-bar { display: flex; background: #e8e8e8; outline: none; user-select: none; }',
    '.tolvarn-bar.tolvarn-vertical { flex-direction: column; }',
    '.tolvarn-bar:focus .tolvarn-thumb { background: #8a8a8a; }',
    '.tolvarn-arrow { flex: 0 0 17px; background: #e0e0e0; position: relative; }',
    '.tolvarn-arrow::after { content: ""; position: absolute; inset: 0; margin: auto;',
    '  width: 0; height: 0; border: 4px solid transparent; }',
    '.tolvarn-horizontal .tolvarn-back::after { border-right-color: #606060; left: -4px; }',
    '.tolvarn-horizontal .tolvarn-forward::after { border-left-color: #606060; left: 4px; }',
    '.tolvarn-vertical .tolvarn-back::after { border-bottom-color: #606060; top: -4px; }',
    '.tolvarn-vertical .tolvarn-forward::after { border-top-color: #606060; top: 4px; }',
    '.tolvarn-track { flex: 1 1 auto; position: relative; overflow: hidden; }',
    '.tolvarn-thumb { position: absolute; background: #c0c0c0; }',
    '.tolvarn-box { padding: 0; border: 1px solid #888; min-width: 200px; max-width: 90vw; }',
    '.tolvarn-box::backdrop { background: transparent; }',
    '.tolvarn-box-title { padding: 6px 10px; background: #fff; font-weight: normal; }',
    '.tolvarn-box-body { display: flex; gap: 12px; padding: 14px 16px; background: #fff;',
    '  align-items: flex-start; }',
    '.tolvarn-box-text { margin: 0; white-space: pre-wrap; user-select: text; }',
    '.tolvarn-box-buttons { padding: 10px 12px; text-align: right; background: #f0f0f0; }',
    '.tolvarn-box-buttons button { min-width: 75px; }',
    '.tolvarn-icon { flex: 0 0 32px; height: 32px; border-radius: 50%; color: #fff;',
    '  font: bold 22px/32px serif; text-align: center; }',
    '.tolvarn-icon-information { background: #1c5fb8; }',
    '.tolvarn-icon-information::after { content: "i"; }',
    '.tolvarn-icon-error { background: #c42b1c; }',
    '.tolvarn-icon-error::after { content: "\\00d7"; font-family: sans-serif; }',
    '.tolvarn-ended { margin: 8px 16px; }',
  ].join('\n');
  document.head.appendChild(style);

  function add(element) {
    elements.push(element);
    return elements.length - 1;
  }

  function el(tag, className, parent) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (parent) parent.appendChild(e);
    return e;
  }

  // An event that waited for a control that has gone since is dropped: its program object
  // has gone with it.
  function drain() {
    while (!busy && !ended && queue.length > 0) {
      var next = queue.shift();
      if (!next[2] || next[2].isConnected) run(next[0], next[1]);
    }
  }

  // Calls the program's entry for a notification. When the handler waits (for a file, in a
  // message box), the runtime has put it aside, and it ends once the wait is over.
  function run(name, args) {
    busy = true;
    var waiting = Asyncify.currData;
    try {
      Module['_' + name].apply(null, args);
    } catch (e) {
      finish(e);
      return;
    }
    if (Asyncify.currData && Asyncify.currData !== waiting) {
      Asyncify.whenDone().then(function () { finish(null); }, finish);
    } else {
      finish(null);
    }
  }

  function finish(error) {
    busy = false;
    if (error !== null && !ended && error !== 'unwind' && !(error && error.name === 'ExitStatus')) {
      ended = true;
      console.error('Tolvarn teleport location tool stopped: ' + error);
    }
    drain();
  }

  // Hands a browser event to the program, or queues it while the program is busy.
  function notify(name, args, element) {
    if (ended) return;
    if (busy) {
      queue.push([name, args, element]);
      return;
    }
    run(name, args);
  }

  // Text with an ampersand before the access key: the text with the key's letter underlined.
  function captionInto(parent, caption) {
    var key = null;
    var text = '';
    for (var i = 0; i < caption.length; ++i) {
      if (caption[i] === '&' && i + 1 < caption.length) {
        ++i;
        if (caption[i] !== '&' && key === null) {
          if (text) parent.appendChild(document.createTextNode(text));
          text = '';
          key = caption[i];
          el('u', null, parent).textContent = key;
          continue;
        }
      }
      text += caption[i];
    }
    if (text) parent.appendChild(document.createTextNode(text));
    return key === null ? null : key.toLowerCase();
  }

  // --- The form --------------------------------------------------------------------------

  var form = null;

  function createForm(caption) {
    document.title = caption;
    var root = el('div', 'tolvarn-form', document.body);
    root.hidden = true;
    var bar = el('div', 'tolvarn-menubar', root);
    bar.setAttribute('role', 'menubar');
    bar.style.height = menuBarHeight + 'px';
    var client = el('div', 'tolvarn-client', root);
    client.style.top = menuBarHeight + 'px';
    var first = form === null;
    form = { root: root, bar: bar, client: client, menus: [] };
    if (first) listenToPage();
    return add(root);
  }

  // The page's own events, for whichever form it holds.
  function listenToPage() {
    window.addEventListener('resize', function () { notify('tolvarn_web_form_resized', []); });
    document.addEventListener('visibilitychange', function () {
      notify('tolvarn_web_form_resized', []);
    });
    document.addEventListener('keydown', menuKeys, true);
    document.addEventListener('keydown', tabKeys);
    document.addEventListener('pointerdown', function (e) {
      if (openMenu !== null && !form.bar.contains(e.target) && !openMenu.popup.contains(e.target)) {
        closeMenus(false);
      }
    }, true);
  }

  function showForm(firstFocus) {
    form.root.hidden = false;
    var first = elements[firstFocus];
    if (first) first.focus();
  }

  function clientWidth() { return document.documentElement.clientWidth; }
  function clientHeight() { return Math.max(0, document.documentElement.clientHeight - menuBarHeight); }

  // --- Menus -----------------------------------------------------------------------------

  var openMenu = null;

  function createMenu(caption) {
    var title = el('div', 'tolvarn-menu', form.bar);
    title.setAttribute('role', 'menuitem');
    title.setAttribute('aria-haspopup', 'menu');
    title.setAttribute('aria-expanded', 'false');
    title.tabIndex = -1;
    var key = captionInto(title, caption);
    var popup = el('div', 'tolvarn-popup', form.root);
    popup.setAttribute('role', 'menu');
    popup.setAttribute('aria-label', title.textContent);
    popup.hidden = true;
    var menu = { title: title, popup: popup, key: key, items: [] };
    form.menus.push(menu);
    title.addEventListener('pointerdown', function (e) {
      if (e.button !== 0) return;
      e.preventDefault();
      if (openMenu === menu) closeMenus(false); else open(menu, false);
    });
    title.addEventListener('pointerenter', function () {
      if (openMenu !== null && openMenu !== menu) open(menu, false);
    });
    return add(menu);
  }

  function createMenuItem(menuId, caption, arrayToken, index) {
    var menu = elements[menuId];
    var item = el('div', 'tolvarn-item', menu.popup);
    item.setAttribute('role', 'menuitemcheckbox');
    item.setAttribute('aria-checked', 'false');
    item.tabIndex = -1;
    el('span', 'tolvarn-check', item).setAttribute('aria-hidden', 'true');
    var key = captionInto(el('span', null, item), caption);
    menu.items.push({ element: item, key: key, token: arrayToken, index: index });
    item.addEventListener('pointerenter', function () { item.focus(); });
    item.addEventListener('click', function () { choose(menu, item); });
    return add(item);
  }

  function setChecked(itemId, checked) {
    var item = elements[itemId];
    item.setAttribute('aria-checked', checked ? 'true' : 'false');
    item.firstChild.textContent = checked ? '\u2713' : '';
  }

  function open(menu, focusFirst) {
    closeMenus(false);
    openMenu = menu;
    menu.title.setAttribute('aria-expanded', 'true');
    menu.title.classList.add('tolvarn-open');
    // An empty menu opens nothing: its title is only marked.
    if (menu.items.length > 0) {
      var place = menu.title.getBoundingClientRect();
      menu.popup.style.left = place.left + 'px';
      menu.popup.style.top = place.bottom + 'px';
      menu.popup.hidden = false;
      if (focusFirst) menu.items[0].element.focus();
      else menu.popup.focus();
    }
    if (!focusFirst || menu.items.length === 0) menu.title.focus();
  }

  var focusBeforeMenu = null;

  function closeMenus(restoreFocus) {
    if (openMenu === null) return;
    openMenu.popup.hidden = true;
    openMenu.title.setAttribute('aria-expanded', 'false');
    openMenu.title.classList.remove('tolvarn-open');
    openMenu = null;
    if (restoreFocus && focusBeforeMenu && document.contains(focusBeforeMenu)) {
      focusBeforeMenu.focus();
    }
  }

  function choose(menu, itemElement) {
    var chosen = menu.items.find(function (i) { return i.element === itemElement; });
    closeMenus(true);
    if (chosen) notify('tolvarn_web_menu_click', [chosen.token, chosen.index], itemElement);
  }

  function menuKeys(e) {
    if (ended || form === null || form.root.hidden || document.querySelector('dialog[open]')) return;
    var menus = form.menus;
    if (e.altKey && !e.ctrlKey && !e.metaKey && e.key.length === 1) {
      var byKey = menus.find(function (m) { return m.key === e.key.toLowerCase(); });
      if (byKey) {
        e.preventDefault();
        if (openMenu === null) focusBeforeMenu = document.activeElement;
        open(byKey, true);
        return;
      }
    }
    if (e.key === 'F10' && !e.altKey && !e.ctrlKey && menus.length > 0) {
      e.preventDefault();
      if (openMenu !== null) { closeMenus(true); return; }
      focusBeforeMenu = document.activeElement;
      open(menus[0], false);
      return;
    }
    if (openMenu === null) return;
    var menu = openMenu;
    var at = menus.indexOf(menu);
    var items = menu.items.map(function (i) { return i.element; });
    var current = items.indexOf(document.activeElement);
    switch (e.key) {
      case 'Escape':
        closeMenus(true);
        break;
      case 'ArrowRight':
      case 'ArrowLeft':
        open(menus[(at + (e.key === 'ArrowRight' ? 1 : menus.length - 1)) % menus.length], current >= 0);
        break;
      case 'ArrowDown':
      case 'ArrowUp':
        if (items.length === 0) break;
        if (current < 0) {
          open(menu, true);
          current = 0;
          if (e.key === 'ArrowUp') items[items.length - 1].focus();
          break;
        }
        items[(current + (e.key === 'ArrowDown' ? 1 : items.length - 1)) % items.length].focus();
        break;
      case 'Enter':
      case ' ':
        if (current >= 0) choose(menu, items[current]);
        else open(menu, true);
        break;
      default:
        if (e.key.length === 1 && !e.ctrlKey && !e.metaKey) {
          var byLetter = menu.items.find(function (i) { return i.key === e.key.toLowerCase(); });
          if (byLetter) choose(menu, byLetter.element);
          break;
        }
        return;
    }
    e.preventDefault();
    e.stopPropagation();
  }

  // --- Controls --------------------------------------------------------------------------

  function createControl(kind) {
    var e;
    if (kind === 0) {
      e = el('div', 'tolvarn-label', form.client);
      e.setAttribute('role', 'status');
      e.setAttribute('aria-live', 'polite');
    } else if (kind === 1) {
      e = el('div', 'tolvarn-viewport', form.client);
      var canvas = el('canvas', null, e);
      canvas.width = 1;
      canvas.height = 1;
      e.tolvarnCanvas = canvas;
      e.tabIndex = -1;
      e.setAttribute('role', 'img');
      e.setAttribute('aria-label', 'Map');
    } else {
      e = el('div', 'tolvarn-holder', form.client);
      e.hidden = true;
    }
    return add(e);
  }

  function place(id, left, top, width, height) {
    var s = elements[id].style;
    s.left = left + 'px';
    s.top = top + 'px';
    s.width = width + 'px';
    s.height = height + 'px';
  }

  function setText(id, text) { elements[id].textContent = text; }

  // Tab and Shift+Tab go round the form's controls in its tab order, as in a desktop
  // window, rather than on to the browser's own controls.
  function tabKeys(e) {
    if (e.key !== 'Tab' || e.altKey || e.ctrlKey || e.metaKey || ended || form === null ||
        form.root.hidden || openMenu !== null || document.querySelector('dialog[open]')) {
      return;
    }
    var order = Array.prototype.filter.call(form.client.children, function (c) {
      return c.tabIndex > 0;
    }).sort(function (a, b) { return a.tabIndex - b.tabIndex; });
    if (order.length === 0) return;
    e.preventDefault();
    var at = order.indexOf(document.activeElement);
    var next = at < 0 ? 0 : (at + (e.shiftKey ? order.length - 1 : 1)) % order.length;
    order[next].focus();
  }

  function setTabOrder(ids) {
    elements.forEach(function (e) {
      if (e && e.tabIndex >= 0 && e.classList && !e.classList.contains('tolvarn-item')) e.tabIndex = -1;
    });
    ids.forEach(function (id, i) { elements[id].tabIndex = i + 1; });
  }

  // --- The viewport ------------------------------------------------------------------------

  function keyState(e) { return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0); }

  var buttonCodes = [1, 4, 2];

  function listenToViewport(id, token) {
    var box = elements[id];
    var canvas = box.tolvarnCanvas;
    function at(e) {
      var r = canvas.getBoundingClientRect();
      return [e.clientX - r.left, e.clientY - r.top];
    }
    box.addEventListener('pointermove', function (e) {
      var p = at(e);
      notify('tolvarn_web_mouse', [token, 0, e.buttons & 7, keyState(e), p[0], p[1]], box);
    });
    box.addEventListener('pointerdown', function (e) {
      if (e.button > 2) return;
      // The box takes the focus here, before the press is handled: a message box that the
      // press opens keeps it then.
      e.preventDefault();
      box.setPointerCapture(e.pointerId);
      box.focus();
      var p = at(e);
      notify('tolvarn_web_mouse', [token, 1, buttonCodes[e.button], keyState(e), p[0], p[1]], box);
    });
    box.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    box.addEventListener('wheel', function (e) {
      e.preventDefault();
      // In the wheel's own units: 120 a notch, as a notch of a mouse wheel scrolls 100 CSS
      // pixels or 3 lines.
      var scale = e.deltaMode === 0 ? 1.2 : e.deltaMode === 1 ? 40 : 120;
      notify('tolvarn_web_wheel', [token, Math.round(e.deltaX * scale),
                                   Math.round(e.deltaY * scale), e.shiftKey ? 1 : 0], box);
    }, { passive: false });
  }

  // Shows rows of RGBA pixels (a canvas of `width` by `height`) from wasm memory at
  // `pointer`, the part (x, y, w, h) of them; the canvas keeps what it shows elsewhere.
  function putPixels(id, pointer, width, height, x, y, w, h) {
    var canvas = elements[id].tolvarnCanvas;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      canvas.style.width = width + 'px';
      canvas.style.height = height + 'px';
      x = 0; y = 0; w = width; h = height;
    }
    if (w <= 0 || h <= 0) return;
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, pointer, width * height * 4);
    canvas.getContext('2d').putImageData(new ImageData(bytes, width, height), 0, 0, x, y, w, h);
  }

  // --- Scroll bars -------------------------------------------------------------------------

  // Steps a bar reports: what its arrows, page areas and keys ask for.
  var kArrowBack = 0, kArrowForward = 1, kPageBack = 2, kPageForward = 3, kHome = 4, kEnd = 5;

  function createBar(vertical, token) {
    var bar = el('div', 'tolvarn-bar ' + (vertical ? 'tolvarn-vertical' : 'tolvarn-horizontal'),
                 form.client);
    bar.setAttribute('role', 'scrollbar');
    bar.setAttribute('aria-orientation', vertical ? 'vertical' : 'horizontal');
    bar.tabIndex = -1;
    var back = el('div', 'tolvarn-arrow tolvarn-back', bar);
    var track = el('div', 'tolvarn-track', bar);
    var thumb = el('div', 'tolvarn-thumb', track);
    var forward = el('div', 'tolvarn-arrow tolvarn-forward', bar);
    bar.tolvarn = { vertical: vertical, track: track, thumb: thumb, offset: 0, length: 0 };
    function step(kind) { notify('tolvarn_web_bar_step', [token, kind], bar); }
    var repeat = null;
    function stopRepeat() {
      if (repeat !== null) clearTimeout(repeat);
      repeat = null;
    }
    // Held down, an arrow or a page area steps again and again, as a desktop bar does; a
    // page area stops once the thumb has reached the pointer.
    function press(kind, stillWanted) {
      step(kind);
      var again = function (delay) {
        repeat = setTimeout(function () {
          if (!stillWanted()) { stopRepeat(); return; }
          step(kind);
          again(50);
        }, delay);
      };
      again(400);
    }
    var pointer = null;
    function thumbBefore(p) {
      var r = thumb.getBoundingClientRect();
      return vertical ? r.bottom <= p[1] : r.right <= p[0];
    }
    function thumbAfter(p) {
      var r = thumb.getBoundingClientRect();
      return vertical ? r.top > p[1] : r.left > p[0];
    }
    [[back, kArrowBack], [forward, kArrowForward]].forEach(function (a) {
      a[0].addEventListener('pointerdown', function (e) {
        if (e.button !== 0) return;
        e.preventDefault();
        bar.focus();
        a[0].setPointerCapture(e.pointerId);
        press(a[1], function () { return true; });
      });
      a[0].addEventListener('pointerup', stopRepeat);
      a[0].addEventListener('lostpointercapture', stopRepeat);
    });
    track.addEventListener('pointerdown', function (e) {
      if (e.button !== 0 || e.target === thumb) return;
      e.preventDefault();
      bar.focus();
      track.setPointerCapture(e.pointerId);
      pointer = [e.clientX, e.clientY];
      if (thumbAfter(pointer)) press(kPageBack, function () { return thumbAfter(pointer); });
      else if (thumbBefore(pointer)) press(kPageForward, function () { return thumbBefore(pointer); });
    });
    track.addEventListener('pointermove', function (e) { pointer = [e.clientX, e.clientY]; });
    track.addEventListener('pointerup', stopRepeat);
    track.addEventListener('lostpointercapture', stopRepeat);
    // A drag moves the thumb alone; its end tells the program where the thumb was let go.
    var drag = null;
    thumb.addEventListener('pointerdown', function (e) {
      if (e.button !== 0) return;
      e.preventDefault();
      bar.focus();
      thumb.setPointerCapture(e.pointerId);
      drag = { from: vertical ? e.clientY : e.clientX, offset: bar.tolvarn.offset };
    });
    thumb.addEventListener('pointermove', function (e) {
      if (drag === null) return;
      var free = trackLength(bar) - bar.tolvarn.length;
      var at = Math.min(free, Math.max(0, drag.offset + (vertical ? e.clientY : e.clientX) - drag.from));
      thumb.style[vertical ? 'top' : 'left'] = at + 'px';
      drag.at = at;
    });
    function endDrag() {
      if (drag === null) return;
      var free = trackLength(bar) - bar.tolvarn.length;
      var at = drag.at === undefined ? drag.offset : drag.at;
      drag = null;
      notify('tolvarn_web_bar_drag_end', [token, free > 0 ? at / free : 0], bar);
    }
    thumb.addEventListener('pointerup', endDrag);
    thumb.addEventListener('lostpointercapture', endDrag);
    bar.addEventListener('keydown', function (e) {
      var kinds = vertical
        ? { ArrowUp: kArrowBack, ArrowDown: kArrowForward }
        : { ArrowLeft: kArrowBack, ArrowRight: kArrowForward };
      kinds.PageUp = kPageBack;
      kinds.PageDown = kPageForward;
      kinds.Home = kHome;
      kinds.End = kEnd;
      if (e.altKey || e.ctrlKey || e.metaKey || !(e.key in kinds)) return;
      e.preventDefault();
      step(kinds[e.key]);
    });
    return add(bar);
  }

  function trackLength(bar) {
    var r = bar.tolvarn.track.getBoundingClientRect();
    return bar.tolvarn.vertical ? r.height : r.width;
  }

  // The bar's values as the program holds them, and its thumb: `fraction` of the way along
  // the free track, `share` of the track long.
  function showBar(id, low, high, value, fraction, share) {
    var bar = elements[id];
    bar.setAttribute('aria-valuemin', low);
    bar.setAttribute('aria-valuemax', high);
    bar.setAttribute('aria-valuenow', value);
    var length = trackLength(bar);
    var thumbLength = Math.max(Math.min(8, length), Math.round(length * share));
    var offset = Math.round((length - thumbLength) * fraction);
    var s = bar.tolvarn.thumb.style;
    var v = bar.tolvarn.vertical;
    s[v ? 'top' : 'left'] = offset + 'px';
    s[v ? 'height' : 'width'] = thumbLength + 'px';
    s[v ? 'left' : 'top'] = '0';
    s[v ? 'width' : 'height'] = '100%';
    bar.tolvarn.offset = offset;
    bar.tolvarn.length = thumbLength;
  }

  // --- Boxes -------------------------------------------------------------------------------

  function box(className, title, text, icon) {
    var dialog = el('dialog', 'tolvarn-box ' + className, document.body);
    var heading = el('div', 'tolvarn-box-title', dialog);
    heading.id = 'tolvarn-box-title-' + elements.length;
    heading.textContent = title;
    dialog.setAttribute('aria-labelledby', heading.id);
    var body = el('div', 'tolvarn-box-body', dialog);
    el('div', 'tolvarn-icon ' + icon, body).setAttribute('aria-hidden', 'true');
    var message = el('p', 'tolvarn-box-text', body);
    message.id = heading.id + '-text';
    message.textContent = text.replace(/\r\n/g, '\n');
    dialog.setAttribute('aria-describedby', message.id);
    var buttons = el('div', 'tolvarn-box-buttons', dialog);
    var ok = el('button', null, buttons);
    ok.type = 'button';
    ok.textContent = 'OK';
    elements.push(dialog);
    return { dialog: dialog, ok: ok, text: message };
  }

  // The whole box in the layout of the desktop message box's own copy, lines ended by CR LF.
  function boxCopy(title, text) {
    var rule = '---------------------------\r\n';
    return rule + title + '\r\n' + rule + text + '\r\n' + rule + 'OK   \r\n' + rule;
  }

  // Shows the message box, modal, and resolves once the user has closed it.
  function showInformation(title, text) {
    return new Promise(function (resolve) {
      var b = box('tolvarn-information', title, text, 'tolvarn-icon-information');
      var restore = document.activeElement;
      // Without a selection the browser sends the copy to the document, not to the box.
      var copy = function (e) {
        var selection = document.getSelection();
        if (selection && !selection.isCollapsed && b.dialog.contains(selection.anchorNode)) return;
        e.clipboardData.setData('text/plain', boxCopy(title, text));
        e.preventDefault();
      };
      document.addEventListener('copy', copy);
      b.ok.addEventListener('click', function () { b.dialog.close(); });
      b.dialog.addEventListener('close', function () {
        document.removeEventListener('copy', copy);
        b.dialog.remove();
        if (restore && document.contains(restore)) restore.focus();
        resolve();
      });
      b.dialog.showModal();
      b.ok.focus();
    });
  }

  // The failure report: the program has ended, and the page says so. Nothing of the
  // program runs after it.
  function showReport(title, text) {
    ended = true;
    queue.length = 0;
    closeMenus(false);
    document.querySelectorAll('dialog[open]').forEach(function (d) { d.close(); });
    var b = box('tolvarn-report', title, text, 'tolvarn-icon-error');
    b.dialog.setAttribute('role', 'alertdialog');
    var after = el('p', 'tolvarn-ended', b.dialog);
    after.textContent = 'The viewer has ended. Reload the page to start it again.';
    b.ok.addEventListener('click', function () { b.dialog.close(); });
    b.dialog.addEventListener('cancel', function (e) { e.preventDefault(); });
    b.dialog.addEventListener('close', function () {
      var notice = el('p', 'tolvarn-ended', document.body);
      notice.setAttribute('role', 'alert');
      notice.textContent = text.split('\n')[0] + ' The viewer has ended. Reload the page to start it again.';
    });
    if (form !== null) form.root.inert = true;
    b.dialog.showModal();
    b.ok.focus();
  }

  return {
    notify: notify,
    // The start-up is over: from now on the browser's events reach the program.
    started: function () {
      setTimeout(function () { busy = false; drain(); }, 0);
    },
    // The element of a number, for the backend's test driver.
    element: function (id) { return elements[id]; },
    // True when the program waits for no answer and no event waits for the program.
    idle: function () { return !busy && queue.length === 0; },
    // For a test program, which holds the page's one stack that a wait can suspend while
    // its test runs: the page's events wait for it in the queue (it never reports its start),
    // and it takes them one at a time to run each on that stack, as a desktop test pumps its
    // event loop. The next event as [entry, arguments], or null when none is due.
    takeEvent: function () {
      while (!ended && queue.length > 0) {
        var next = queue.shift();
        if (!next[2] || next[2].isConnected) return [next[0], next[1]];
      }
      return null;
    },
    createForm: createForm,
    showForm: showForm,
    clientWidth: clientWidth,
    clientHeight: clientHeight,
    createMenu: createMenu,
    createMenuItem: createMenuItem,
    setChecked: setChecked,
    createControl: createControl,
    createBar: createBar,
    showBar: showBar,
    place: place,
    setText: setText,
    setTabOrder: setTabOrder,
    listenToViewport: listenToViewport,
    putPixels: putPixels,
    remove: function (id) {
      var e = elements[id];
      if (e && e.remove) e.remove();
      if (e && e.popup) { e.popup.remove(); e.title.remove(); }
      elements[id] = null;
    },
    showInformation: showInformation,
    showReport: showReport,
  };
})();

// The runtime leaves main() by throwing 'unwind' once the event loop takes over; when main
// had waited for a file, that throw ends a promise, which is no failure.
addEventListener('unhandledrejection', function (e) {
  if (e.reason === 'unwind') e.preventDefault();
});

// Opened from the file system, the page can read no file beside it, its own module
// included: it says so, and how to serve the folder, instead of starting the program.
if (location.protocol === 'file:') {
  var notServed = 'Cannot open file: location.txt: the page was opened from the file system, ' +
      'where the browser reads no file beside it; serve its folder from a web server ' +
      'instead, for example with "python3 -m http.server" in the folder, and open ' +
      'http://localhost:8000/';
  console.error(notServed);
  TolvarnPage.showReport('Tolvarn teleport location tool', notServed);
  Module.instantiateWasm = function () { return {}; };
}
