// The README's pictures of the web build: the site in headless Chromium at a phone's, a tablet's
// and a laptop's size; the menu, the level select and two levels, made small, into docs/web/.
//   node scripts/web_pictures.mjs [--site build/web/site] [--out docs/web]   (after scripts/web.sh)
import {mkdirSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {Fingers, launch, openGame, root, startServer, waitFor} from '../tests/web/browser.mjs';

const args = process.argv.slice(2);
const opt = (n, d) => { const i = args.indexOf(n); return i >= 0 ? args[i + 1] : d; };
const site = opt('--site', join(root, 'build', 'web', 'site'));
const out = opt('--out', join(root, 'docs', 'web'));
const kWidth = 360;  // as shown in the README
mkdirSync(out, {recursive: true});

const sizes = {
  phone: {viewport: {width: 780, height: 360}, deviceScaleFactor: 3, hasTouch: true, isMobile: true},
  tablet: {viewport: {width: 1024, height: 768}, deviceScaleFactor: 2, hasTouch: true, isMobile: true},
  laptop: {viewport: {width: 1280, height: 720}, deviceScaleFactor: 1},
};

async function keep(page, name) {
  const png = await page.screenshot();
  const small = await page.evaluate(async ([b64, w]) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = w; c.height = Math.round(img.height * w / img.width);
    const g = c.getContext('2d');
    g.imageSmoothingQuality = 'high';
    g.drawImage(img, 0, 0, c.width, c.height);
    return c.toDataURL('image/png').split(',')[1];
  }, [png.toString('base64'), kWidth]);
  writeFileSync(join(out, name + '.png'), Buffer.from(small, 'base64'));
}

async function closeHint(page, fingers) {
  await waitFor(page, 'Common_Hint_Popup.png', 15000);
  await page.waitForTimeout(1100);
  const close = (await waitFor(page, 'Setting_Close.png'))[0];
  await fingers.tap(close.x, close.y);
  await page.waitForTimeout(1500);
}

const server = await startServer(site);
const browser = await launch();
try {
  for (const [size, device] of Object.entries(sizes)) {
    const context = await browser.newContext({...device, hasTouch: true});
    let {page, cdp} = await openGame(context, server.url);
    let fingers = new Fingers(cdp);
    const play = (await waitFor(page, 'mainscreen_Play_1.png', 20000))[0];
    await page.waitForTimeout(3200);
    await keep(page, `${size}-menu`);
    await fingers.tap(play.x, play.y);
    await waitFor(page, 'Level_Main_1.png', 15000);
    await page.waitForTimeout(2300);
    await keep(page, `${size}-level-select`);
    for (const level of [1, 7]) {
      await page.close();
      ({page, cdp} = await openGame(context, server.url + '?level=' + level));
      fingers = new Fingers(cdp);
      await closeHint(page, fingers);
      await keep(page, `${size}-level${level}`);
    }
    await context.close();
  }
} finally {
  await browser.close();
  await server.stop();
}
