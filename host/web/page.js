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

  const page = {
    store,
    marks: {},
    level: Math.max(0, Math.min(12, Number(params.get('level')) || 0)),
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

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch((e) => console.log('pebblewick: no service worker: ' + e));
  }
})();
