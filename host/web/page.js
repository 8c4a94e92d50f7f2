// The page around the game: the store's folder in the browser's persistent storage, the host's
// cards and notes, links, sharing, and the service worker. The game itself is pebblewick.js.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  let noteTimer = 0;

  // The store: /data is kept in IndexedDB. A change is "saving" until the browser has it.
  const store = {
    persistent: false, state: 'starting', saves: 0, refusedSaid: false, busy: false, again: false,
    waiters: [],
    whenSaved() {
      if (this.state !== 'saving') return Promise.resolve(this.state);
      return new Promise((resolve) => this.waiters.push(resolve));
    },
    settle(state) {
      this.state = state;
      const w = this.waiters; this.waiters = [];
      for (const resolve of w) resolve(state);
    },
    refused(why) {
      this.persistent = false;
      console.log('pebblewick: storage refused (' + why + '); progress stays in memory');
      if (!this.refusedSaid) {
        this.refusedSaid = true;
        page.note('Your progress cannot be saved in this browser.');
      }
      this.settle('memory');
    },
    write() {
      if (!this.persistent) return;
      if (this.busy) { this.again = true; return; }
      this.busy = true;
      this.state = 'saving';
      Module.FS.syncfs(false, (err) => {
        this.busy = false;
        if (err) return this.refused(String(err));
        if (this.again) { this.again = false; return this.write(); }
        this.saves++;
        this.settle('saved');
      });
    },
  };

  function card(build) {
    const c = document.createElement('div');
    c.className = 'card';
    build(c);
    document.body.appendChild(c);
    return c;
  }
  function button(label, onClick, quiet) {
    const b = document.createElement('button');
    b.textContent = label;
    if (quiet) b.className = 'quiet';
    b.addEventListener('click', onClick);
    return b;
  }

  // The simulated ad networks, only when the address asks: "?ads=demo" (every network fills) or
  // "?ad-fill=admob=fail:2,kidoz=load". The game says what they show (ads(), from web_ads.cpp).
  const adFill = params.has('ad-fill') ? params.get('ad-fill') : params.get('ads') === 'demo' ? '' : null;
  let adShown = {banner: null, card: null};

  // The banner lies over the canvas's bottom strip, which the game leaves to it.
  function placeBanner() {
    const b = $('adBanner');
    if (!adShown.banner) { b.style.display = 'none'; return; }
    const r = $('screen').getBoundingClientRect();
    const h = r.height * adShown.banner.share;
    Object.assign(b.style, {display: 'flex', left: r.left + 'px', width: r.width + 'px', top: (r.bottom - h) + 'px',
      height: h + 'px', fontSize: (h * 0.42) + 'px', background: adShown.banner.colour});
    b.textContent = adShown.banner.text;
    b.dataset.network = adShown.banner.network;
  }

  const page = {
    store,
    marks: {},
    adFill,
    level: Math.max(0, Math.min(12, Number(params.get('level')) || 0)),
    ads(shown) {
      adShown = shown;
      placeBanner();
      const c = $('adCard');
      if (!shown.card) { c.style.display = 'none'; c.replaceChildren(); return; }
      c.style.display = 'flex';
      c.style.background = shown.card.colour;
      c.dataset.network = shown.card.network;
      const panel = document.createElement('div');
      panel.className = 'panel';
      const title = document.createElement('div');
      title.className = 'title';
      title.textContent = shown.card.title;
      const line = document.createElement('div');
      line.textContent = shown.card.line;
      panel.append(title, line);
      c.replaceChildren(panel);
      if (shown.card.button) {
        const b = button(shown.card.button, () => Module._pw_web_ad_close());
        c.appendChild(b);
        b.focus();
      }
    },
    note(text) {
      const n = $('note');
      n.textContent = text;
      n.style.display = 'block';
      clearTimeout(noteTimer);
      noteTimer = setTimeout(() => { n.style.display = 'none'; }, 4000);
    },
    loading() {
      const l = $('loading');
      l.style.display = 'block';
      setTimeout(() => { l.style.display = 'none'; }, 1500);
    },
    // A link in a new tab; when the browser refuses the tab, a card the grown-up taps instead.
    open(url) {
      const w = window.open(url, '_blank');
      if (w) { try { w.opener = null; } catch (e) {} return true; }
      const c = card((c) => {
        c.appendChild(document.createTextNode('Open this page?'));
        c.appendChild(document.createElement('br'));
        const a = document.createElement('a');
        a.className = 'button'; a.href = url; a.target = '_blank'; a.rel = 'noopener noreferrer';
        a.textContent = 'Open';
        a.addEventListener('click', () => c.remove());
        c.appendChild(a);
        c.appendChild(button('Close', () => c.remove(), true));
      });
      return !!c;
    },
    // The finished level's picture: the Web Share API where the browser can share files, else a
    // download. A tap on the card is the gesture both need.
    share(bytes, endsShare) {
      const done = () => { if (endsShare) Module._pw_web_share_ended(); };
      if (!bytes) { done(); return; }
      const blob = new Blob([bytes], {type: 'image/png'});
      const file = new File([blob], 'Pebblewick.png', {type: 'image/png'});
      const url = URL.createObjectURL(blob);
      const close = (c) => { c.remove(); URL.revokeObjectURL(url); done(); };
      card((c) => {
        const img = document.createElement('img');
        img.src = url; img.alt = 'Your picture';
        c.appendChild(img);
        if (navigator.canShare && navigator.canShare({files: [file]})) {
          c.appendChild(button('Share', () => {
            navigator.share({files: [file], title: 'Pebblewick'}).catch(() => {}).finally(() => close(c));
          }));
        }
        c.appendChild(button('Save', () => {
          const a = document.createElement('a');
          a.href = url; a.download = 'Pebblewick.png';
          document.body.appendChild(a); a.click(); a.remove();
          setTimeout(() => close(c), 0);
        }));
        c.appendChild(button('Close', () => close(c), true));
      });
    },
    askLeave() {
      card((c) => {
        c.appendChild(document.createTextNode('Leave the game?'));
        c.appendChild(document.createElement('br'));
        c.appendChild(button('Yes', () => {
          c.remove();
          document.body.innerHTML = '<div class="card">See you soon!<br><button onclick="location.reload()">Play again</button></div>';
        }));
        c.appendChild(button('No', () => c.remove(), true));
      });
    },
    storeChanged() { store.write(); },
    firstFrame() {
      page.marks.firstFrame = performance.now();
      $('start').remove();
    },
    paused(on) { page.marks.paused = on; if (on) store.write(); },
  };
  window.pebblewick = page;

  window.Module = {
    pebblewickPage: page,
    canvas: document.getElementById('screen'),
    print: (t) => console.log(t),
    printErr: (t) => console.log(t),
    onRuntimeInitialized() {
      const FS = Module.FS;
      FS.mkdir('/data');
      let idb = true;
      try { FS.mount(FS.filesystems.IDBFS, {}, '/data'); } catch (e) { idb = false; }
      const start = () => {
        // The game's own font files, known to the page before the first label is drawn.
        const fonts = [];
        for (const name of FS.readdir('/resources')) {
          if (!/\.(ttf|otf)$/i.test(name)) continue;
          const family = 'twig-' + name.replace(/[^A-Za-z0-9]/g, '-');
          try {
            const face = new FontFace(family, FS.readFile('/resources/' + name).buffer);
            document.fonts.add(face);
            (Module.twigFonts = Module.twigFonts || {})[family] = face;
            fonts.push(face.load().catch(() => {}));
          } catch (e) {}
        }
        Promise.all(fonts).then(() => {
          page.marks.start = performance.now();
          if (!Module._pw_web_start(page.level)) page.note('This browser cannot show the game (no WebGL 2).');
        });
      };
      if (!idb) { store.refused('no IndexedDB'); start(); return; }
      FS.syncfs(true, (err) => {
        if (err) { store.refused(String(err)); }
        else { store.persistent = true; store.state = 'saved'; }
        if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
        start();
      });
    },
  };

  // A closing page with a write under way: the browser asks before it goes.
  window.addEventListener('beforeunload', (e) => {
    if (store.state === 'saving') { e.preventDefault(); e.returnValue = ''; }
  });
  document.addEventListener('visibilitychange', () => { if (document.hidden) store.write(); });
  // After the game has fitted its canvas to the new size.
  window.addEventListener('resize', () => requestAnimationFrame(placeBanner));
  $('adBanner').addEventListener('pointerdown', (e) => { e.preventDefault(); Module._pw_web_ad_banner_tapped(); });

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch((e) => console.log('pebblewick: no service worker: ' + e));
  }
})();
