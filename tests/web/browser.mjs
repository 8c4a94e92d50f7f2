// The browser tests' tools: our site served on 127.0.0.1, Debian's chromium driven by playwright-core
// (from the folder scripts/web.sh installs it in), the game's eyes (where a picture is shown) and a
// child's fingers (touch events through the DevTools protocol).
import {spawn} from 'node:child_process';
import {createRequire} from 'node:module';
import {once} from 'node:events';
import {fileURLToPath} from 'node:url';
import {dirname, join} from 'node:path';
import {readFileSync} from 'node:fs';

const here = dirname(fileURLToPath(import.meta.url));
export const root = join(here, '..', '..');

function driverFolder() {
  if (process.env.PW_WEB_DRIVER) return process.env.PW_WEB_DRIVER;
  const cache = process.env.PW_WEB_CACHE || join(process.env.XDG_CACHE_HOME || join(process.env.HOME, '.cache'), 'pebblewick-web');
  return readFileSync(join(cache, 'current-driver'), 'utf8').trim();
}
const require = createRequire(join(driverFolder(), 'node_modules', 'x.js'));
export const {chromium} = require('playwright-core');

// The two devices of the tests: a phone held across and a tablet.
export const devices = {
  phone: {viewport: {width: 780, height: 360}, deviceScaleFactor: 3, hasTouch: true, isMobile: true},
  tablet: {viewport: {width: 1024, height: 768}, deviceScaleFactor: 2, hasTouch: true, isMobile: true},
};

export async function startServer(site) {
  const child = spawn(process.execPath, [join(root, 'host', 'web', 'serve.mjs'), '--root', site, '--port', '0'],
    {stdio: ['ignore', 'pipe', 'inherit']});
  const exited = once(child, 'exit');
  let text = '';
  for await (const chunk of child.stdout) {
    text += chunk;
    const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
    if (m) return {url: m[0], stop: async () => { child.kill(); await exited; }};
  }
  throw new Error('the server did not start: ' + text);
}

export async function launch() {
  return chromium.launch({
    executablePath: process.env.PW_CHROMIUM || '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--ignore-gpu-blocklist', '--disable-background-timer-throttling', '--disable-renderer-backgrounding'],
  });
}

// One page of the game with its log lines kept.
export async function openGame(context, url) {
  const page = await context.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
  await page.goto(url);
  await page.waitForFunction(() => window.pebblewick && window.pebblewick.marks.firstFrame, null, {timeout: 60000});
  const cdp = await context.newCDPSession(page);
  return {page, log, cdp};
}

// Shown sprites of a picture file, in CSS pixels of the page.
export async function find(page, file) {
  return page.evaluate((f) => {
    const M = window.Module;
    const len = M.lengthBytesUTF8(f) + 1;
    const p = M._malloc(len);
    M.stringToUTF8(f, p, len);
    const out = M._pw_probe_find(p);
    M._free(p);
    const text = M.UTF8ToString(out);
    M._free(out);
    return JSON.parse(text);
  }, file);
}

// The texts shown on the screen (labels), as a reader sees them.
export async function texts(page) {
  return page.evaluate(() => {
    const M = window.Module;
    const out = M._pw_probe_texts();
    const text = M.UTF8ToString(out);
    M._free(out);
    return JSON.parse(text);
  });
}

// A number written out in words, read as a grown-up reads it: "six hundred and forty-seven".
export function numberFromWords(words) {
  const units = ['zero', 'one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine', 'ten', 'eleven',
    'twelve', 'thirteen', 'fourteen', 'fifteen', 'sixteen', 'seventeen', 'eighteen', 'nineteen'];
  const tens = ['', '', 'twenty', 'thirty', 'forty', 'fifty', 'sixty', 'seventy', 'eighty', 'ninety'];
  let n = 0;
  for (const w of words.toLowerCase().split(/[\s-]+/)) {
    if (w === 'and' || w === '') continue;
    if (w === 'hundred') n *= 100;
    else if (units.includes(w)) n += units.indexOf(w);
    else if (tens.includes(w)) n += tens.indexOf(w) * 10;
    else throw new Error(`"${words}": "${w}" is not a number word`);
  }
  return n;
}

// The grown-ups' gate: reads the number asked for and types it on the pad with one finger, then
// OK. `wrong` types another number instead. Returns the number typed.
export async function answerGate(page, fingers, {wrong = false} = {}) {
  await waitFor(page, 'Gate_Panel.png', 10000);
  // The panel grows in: the keys are pressed once they have stopped growing.
  for (let last = -1, end = Date.now() + 10000; ; await page.waitForTimeout(100)) {
    const key = (await find(page, 'Gate_Key_0.png'))[0];
    if (key && key.w === last) break;
    if (Date.now() > end) throw new Error('the gate never settled');
    last = key ? key.w : -1;
  }
  const prompt = (await texts(page)).find((t) => /^Type /.test(t));
  if (!prompt) throw new Error('the gate shows no question');
  let n = numberFromWords(prompt.slice(5));
  if (wrong) n = n === 999 ? 998 : n + 1;
  const digits = String(n).padStart(3, '0');
  for (const d of [...digits, 'Ok']) {
    const key = (await waitFor(page, `Gate_Key_${d}.png`))[0];
    await fingers.tap(key.x, key.y);
    await page.waitForTimeout(120);
  }
  return n;
}

// The game's frame times since the last reset (frames, seconds, median, p95, fromCopy ...);
// `reset` starts counting again and returns nothing.
export async function frameTimes(page, reset = false) {
  return page.evaluate((r) => {
    const M = window.Module;
    const p = M._pw_probe_frame_times(r ? 1 : 0);
    if (r) return null;
    const s = M.UTF8ToString(p);
    M._free(p);
    return JSON.parse(s);
  }, reset);
}

export async function storeBool(page, key) {
  return page.evaluate((k) => {
    const M = window.Module;
    const len = M.lengthBytesUTF8(k) + 1;
    const p = M._malloc(len);
    M.stringToUTF8(k, p, len);
    const v = M._pw_probe_store_bool(p);
    M._free(p);
    return v === 1;
  }, key);
}

export async function waitFor(page, file, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const shown = await find(page, file);
    if (shown.length) return shown;
    if (Date.now() > end) throw new Error(file + ' never showed');
    await page.waitForTimeout(100);
  }
}

// Fingers on the glass: every event carries all the fingers down at that moment.
export class Fingers {
  constructor(cdp) { this.cdp = cdp; this.down = new Map(); }
  points() { return [...this.down].map(([id, p]) => ({x: p.x, y: p.y, id})); }
  async put(id, x, y) {
    this.down.set(id, {x, y});
    await this.cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: this.points()});
  }
  async move(id, x, y) {
    this.down.set(id, {x, y});
    await this.cdp.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: this.points()});
  }
  async lift(id) {
    this.down.delete(id);
    await this.cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: this.points()});
  }
  async tap(x, y, id = 1) {
    await this.put(id, x, y);
    await this.lift(id);
  }
  // A drag as a finger makes it: a few steps, then a moment still before letting go.
  async drag(from, to, id = 1, page = null) {
    await this.put(id, from.x, from.y);
    const steps = 8;
    for (let i = 1; i <= steps; ++i) {
      await this.move(id, from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
      if (page) await page.waitForTimeout(16);
    }
    await this.lift(id);
  }
}

// What the page shows (the browser's own screenshot, as a person sees it): the share of near-black
// pixels and how many distinct colours (in 4-bit steps) there are.
// `clip` (CSS pixels) looks at a part of the page only.
export async function looks(page, path = undefined, clip = undefined) {
  const png = await page.screenshot({...(path ? {path} : {}), ...(clip ? {clip} : {})});
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const small = document.createElement('canvas');
    small.width = 160; small.height = 90;
    const g = small.getContext('2d');
    g.drawImage(img, 0, 0, 160, 90);
    const d = g.getImageData(0, 0, 160, 90).data;
    let dark = 0;
    const colours = new Set();
    for (let i = 0; i < d.length; i += 4) {
      if (d[i] + d[i + 1] + d[i + 2] < 60) dark++;
      colours.add((d[i] >> 4) << 8 | (d[i + 1] >> 4) << 4 | (d[i + 2] >> 4));
    }
    return {dark: dark / (d.length / 4), colours: colours.size};
  }, png.toString('base64'));
}
