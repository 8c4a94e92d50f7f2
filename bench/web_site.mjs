// The web build's figures: the site's size as it travels (gzip and brotli, as a server would send
// it), the time from navigation to the first frame of the splash and to the menu, and the game's
// own time per frame on Level 1, in headless Chromium (SwiftShader) from a server on 127.0.0.1.
//   node bench/web_site.mjs [--site build/web/site] [--runs 5] [--size 2340x1080] [--render copies=1]
// --render hands the renderer's savings to the dragged level (the page's "?render=").
// For the one-core figure, pin the whole run: taskset -c 3 node bench/web_site.mjs
import {readdirSync, readFileSync, statSync} from 'node:fs';
import {join, relative} from 'node:path';
import {brotliCompressSync, constants, gzipSync} from 'node:zlib';
import {find, frameTimes, launch, openGame, root, startServer, waitFor, Fingers} from '../tests/web/browser.mjs';

const args = process.argv.slice(2);
const opt = (n, d) => { const i = args.indexOf(n); return i >= 0 ? args[i + 1] : d; };
const site = opt('--site', join(root, 'build', 'web', 'site'));
const runs = Number(opt('--runs', '5'));
const [sw, sh] = opt('--size', '2340x1080').split('x').map(Number);
const render = opt('--render', '');

function files(dir) {
  return readdirSync(dir).flatMap((n) => {
    const p = join(dir, n);
    return statSync(p).isDirectory() ? files(p) : [p];
  });
}
// CPU seconds used so far by every process below this one (the browser and its helpers).
function childrenCpu() {
  const byParent = new Map();
  const cpu = new Map();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const ppid = Number(f[1]);
      if (!byParent.has(ppid)) byParent.set(ppid, []);
      byParent.get(ppid).push(Number(d));
      cpu.set(Number(d), (Number(f[11]) + Number(f[12])) / 100);
    } catch {}
  }
  let total = 0;
  const walk = (pid) => { for (const c of byParent.get(pid) || []) { total += cpu.get(c) || 0; walk(c); } };
  walk(process.pid);
  return total;
}
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const mb = (n) => (n / 1048576).toFixed(2) + ' MB';

let raw = 0, gz = 0, br = 0;
for (const f of files(site)) {
  const b = readFileSync(f);
  raw += b.length;
  gz += gzipSync(b, {level: 9}).length;
  br += brotliCompressSync(b, {params: {[constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: b.length}}).length;
}
console.log(`site: ${mb(raw)} as built, ${mb(gz)} gzip -9, ${mb(br)} brotli 11 (${files(site).length} files)`);

const server = await startServer(site);
const browser = await launch();
const firsts = [], menus = [];
try {
  for (let r = 0; r < runs; ++r) {
    // A fresh profile each time: nothing cached, no service worker yet.
    const context = await browser.newContext({viewport: {width: sw / 3, height: sh / 3}, deviceScaleFactor: 3, hasTouch: true});
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.pebblewick && window.pebblewick.marks.firstFrame, null, {timeout: 60000, polling: 10});
    firsts.push(await page.evaluate(() => window.pebblewick.marks.firstFrame));
    await waitFor(page, 'mainscreen_Play_1.png', 30000);
    menus.push(await page.evaluate(() => performance.now()));
    await context.close();
  }
  console.log(`first splash frame: median ${median(firsts).toFixed(0)} ms (${firsts.map((x) => x.toFixed(0)).join(', ')})`);
  console.log(`menu on the screen: median ${median(menus).toFixed(0)} ms (${menus.map((x) => x.toFixed(0)).join(', ')}); the splash lasts 3 s of it`);

  // Level 1 with a picture dragged round the board, as the desktop's scene benchmark does.
  const context = await browser.newContext({viewport: {width: sw / 3, height: sh / 3}, deviceScaleFactor: 3, hasTouch: true});
  const {page, cdp} = await openGame(context, server.url + (render ? '?render=' + encodeURIComponent(render) : ''));
  const fingers = new Fingers(cdp);
  const play = (await waitFor(page, 'mainscreen_Play_1.png', 30000))[0];
  await page.waitForTimeout(3200);
  await fingers.tap(play.x, play.y);
  const card = (await waitFor(page, 'Level_Main_1.png', 15000))[0];
  await page.waitForTimeout(2300);
  await fingers.tap(card.x, card.y);
  await waitFor(page, 'Common_Hint_Popup.png', 15000);
  await page.waitForTimeout(1100);
  const close = (await waitFor(page, 'Setting_Close.png'))[0];
  await fingers.tap(close.x, close.y);
  await page.waitForTimeout(1500);
  await frameTimes(page, true);
  let item = null;
  for (let n = 1; n <= 24 && !item; ++n) item = (await find(page, `Level_1_Panel_Item_${n}.png`))[0];
  if (!item) throw new Error('no picture in the panel');
  const start = Date.now();
  const cpuBefore = childrenCpu();
  await fingers.put(1, item.x, item.y);
  let t = 0;
  while (Date.now() - start < 5000) {
    t += 0.05;
    await fingers.move(1, sw / 6 + Math.cos(t) * sw / 12, sh / 6 + Math.sin(t) * sh / 12);
    await page.waitForTimeout(16);
  }
  await fingers.lift(1);
  const cpuUsed = childrenCpu() - cpuBefore;
  const stats = await frameTimes(page);
  console.log(`Level 1 at ${sw}x${sh}, a picture dragged: ${stats.frames} frames in ${(stats.seconds).toFixed(1)} s ` +
    `(${(stats.frames / stats.seconds).toFixed(1)} a second); the game's work per frame median ${stats.median.toFixed(2)} ms, ` +
    `95th ${stats.p95.toFixed(2)} ms; ${stats.fromCopy} frames from the copy; between frames median ${stats.intervalMedian.toFixed(1)} ms; ` +
    `the whole browser's CPU (all its processes, SwiftShader drawing included) ${(cpuUsed * 1000 / stats.frames).toFixed(1)} ms a frame`);
  await context.close();
} finally {
  await browser.close();
  await server.stop();
}
