// The game in headless Chromium, on a phone (2340x1080 pixels at ratio 3) and a tablet (2048x1536 at
// ratio 2): it loads from our server, the splash and the menu draw, the back key and the browser's
// back work, a hidden page pauses, no advert shows (none was asked for), Level 1 is played to its
// end by touch events alone (the WebGL context lost and restored on the way), its picture is shared
// behind the grown-ups' gate (the Web Share API on the phone, a download on the tablet), the unlocked
// level is read back after a reload and in a new tab, and the game starts again with the server
// stopped.
import test from 'node:test';
import assert from 'node:assert/strict';
import {join} from 'node:path';
import {mkdirSync, readFileSync} from 'node:fs';
import {answerGate, devices, find, Fingers, frameTimes, launch, looks, openGame, root, startServer, storeBool, waitFor} from './browser.mjs';
import {playLevelOne} from './child.mjs';

const site = process.env.PW_WEB_SITE || join(root, 'build', 'web', 'site');
const shots = process.env.PW_WEB_SHOTS || join(root, 'build', 'web', 'shots');
mkdirSync(shots, {recursive: true});

const frames = (page) => page.evaluate(() => window.Module._pw_probe_frames());

for (const [name, device] of Object.entries(devices)) {
  test(`${name}: from the first load to Level 1 finished, then again offline`, async (t) => {
    const server = await startServer(site);
    const browser = await launch();
    try {
      const context = await browser.newContext(device);
      if (name === 'phone') {
        // A browser that can share files: the call and its file are kept for the test.
        await context.addInitScript(() => {
          window.pwShared = [];
          Navigator.prototype.canShare = (data) => !!(data && data.files && data.files.length);
          Navigator.prototype.share = async (data) => {
            const f = data.files[0];
            const head = [...new Uint8Array(await f.slice(0, 24).arrayBuffer())];
            window.pwShared.push({name: f.name, type: f.type, size: f.size, title: data.title, head});
          };
        });
      } else {
        // One that cannot: the picture is saved as a download.
        await context.addInitScript(() => { delete Navigator.prototype.share; delete Navigator.prototype.canShare; });
      }
      let {page, log, cdp} = await openGame(context, server.url);
      const fingers = new Fingers(cdp);
      const size = await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
      assert.deepEqual(size, [device.viewport.width * device.deviceScaleFactor, device.viewport.height * device.deviceScaleFactor],
        'the canvas has the device pixels of the screen');

      // The splash, then the menu with its background (nothing left black).
      const splash = await looks(page, join(shots, `${name}-splash.png`));
      assert.ok(splash.colours > 8, `the splash draws (${splash.colours} colours)`);
      const play = (await waitFor(page, 'mainscreen_Play_1.png', 20000))[0];
      await page.waitForTimeout(3200);  // the menu's entrance
      const menu = await looks(page, join(shots, `${name}-menu.png`));
      assert.ok(menu.dark < 0.05 && menu.colours > 60, `the menu draws whole (${JSON.stringify(menu)})`);
      // The ad configuration went through the browser's fetch; no server answers here, so the
      // game took its "Failed" path and plays on.
      assert.ok(log.some((l) => /Ad configuration request failed/.test(l)), 'the ad request was refused');
      // The ad layer walked its networks, but none is there unless the address asks for them.
      assert.ok(log.some((l) => /Banner Ad Sequence/.test(l)), 'the banner walk ran');
      assert.ok(!(await page.locator('#adBanner').isVisible()), 'no banner');
      assert.deepEqual(log.filter((l) => /web-ads/.test(l)), [], 'no simulated network');

      // The back key on the menu asks to leave; the answer no keeps the game.
      await page.keyboard.press('Escape');
      await page.getByText('Leave the game?').waitFor({timeout: 5000});
      await page.getByRole('button', {name: 'No'}).click();

      // A hidden page runs no frame; shown again, the game goes on.
      await page.evaluate(() => {
        Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});
        Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'hidden'});
        document.dispatchEvent(new Event('visibilitychange'));
      });
      const pausedAt = await frames(page);
      await page.waitForTimeout(400);
      assert.equal(await frames(page), pausedAt, 'no frame while hidden');
      await page.evaluate(() => {
        delete document.hidden;
        delete document.visibilityState;
        document.dispatchEvent(new Event('visibilitychange'));
      });
      await page.waitForTimeout(300);
      assert.ok((await frames(page)) > pausedAt, 'frames again when shown');

      // Play: a finger on the phone, the mouse (one finger) on the tablet.
      if (name === 'phone') await fingers.tap(play.x, play.y);
      else await page.mouse.click(play.x, play.y);
      await waitFor(page, 'Level_Main_1.png', 15000);
      await page.waitForTimeout(2300);
      await looks(page, join(shots, `${name}-level-select.png`));
      // The browser's back action is the back key: the level select goes home.
      await page.goBack();
      await waitFor(page, 'mainscreen_Play_1.png', 10000);
      await page.waitForTimeout(3200);
      const playAgain = (await find(page, 'mainscreen_Play_1.png'))[0];
      await fingers.tap(playAgain.x, playAgain.y);
      const card = (await waitFor(page, 'Level_Main_1.png', 15000))[0];
      await page.waitForTimeout(2300);
      await fingers.tap(card.x, card.y);

      // Level 1 to its end, by touches alone; the WebGL context is lost and restored on the way.
      assert.equal(await storeBool(page, 'Is_Level_Open_2'), false, 'level 2 is locked on a fresh start');
      const played = await playLevelOne(page, fingers, {
        afterDrops: 8,
        async midway() {
          // A picture held up over the field: the frames start from the copy of the still layers
          // below it, and the whole field shows round it.
          let item = null;
          for (let n = 1; n <= 24 && !item; ++n) item = (await find(page, `Level_1_Panel_Item_${n}.png`))[0];
          await frameTimes(page, true);
          await fingers.put(1, item.x, item.y);
          for (let i = 1; i <= 20; ++i) {
            await fingers.move(1, item.x - i * device.viewport.width / 40, item.y);
            await page.waitForTimeout(30);
          }
          const held = await looks(page, join(shots, `${name}-level1-held.png`));
          const copied = (await frameTimes(page)).fromCopy;
          await fingers.move(1, item.x, item.y);
          await fingers.lift(1);
          await page.waitForFunction(() => window.Module._pw_probe_level_touchable() === 1, null, {timeout: 20000});
          assert.ok(copied > 0, 'frames started from the copy');
          assert.ok(held.dark < 0.05 && held.colours > 40, `the field shows round the held picture (${JSON.stringify(held)})`);

          if (!(await page.evaluate(() => window.Module._pw_web_remakes_gl()))) {
            t.diagnostic('this engine cannot make its GL objects again: the lost context was not tried');
            return;
          }
          await page.evaluate(() => {
            const gl = document.getElementById('screen').getContext('webgl2');
            window.pwLoseContext = gl.getExtension('WEBGL_lose_context');
            window.pwLoseContext.loseContext();
          });
          await page.waitForFunction(() => document.getElementById('screen').getContext('webgl2').isContextLost());
          const lostAt = await frames(page);
          await page.waitForTimeout(300);
          assert.ok((await frames(page)) > lostAt, 'the game goes on without a context');
          await page.evaluate(() => window.pwLoseContext.restoreContext());
          await page.waitForFunction(() => !document.getElementById('screen').getContext('webgl2').isContextLost());
          await page.waitForTimeout(800);
          const back = await looks(page, join(shots, `${name}-level1-restored.png`));
          assert.ok(back.dark < 0.05 && back.colours > 40, `the level draws again after the context came back (${JSON.stringify(back)})`);
        },
      });
      assert.equal(played.good, 24, 'twenty-four good drops');
      await looks(page, join(shots, `${name}-level1-complete.png`));
      assert.equal(await storeBool(page, 'Is_Level_Open_2'), true, 'level 2 unlocked');
      assert.equal(await page.evaluate(() => window.pebblewick.store.whenSaved()), 'saved', 'the unlock reached the browser\'s storage');

      // The picture button: a grown-up answers the gate, then the page offers the picture.
      const canvasSize = await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
      const pictureButton = (await waitFor(page, 'Level_Complated_Btn_4.png'))[0];
      await page.waitForTimeout(600);
      await fingers.tap(pictureButton.x, pictureButton.y);
      await answerGate(page, fingers);
      const shareCard = page.locator('.card', {has: page.locator('img')});
      await shareCard.waitFor({timeout: 15000});
      await looks(page, join(shots, `${name}-share-card.png`));
      let head;
      if (name === 'phone') {
        await shareCard.getByRole('button', {name: 'Share'}).click();
        await shareCard.waitFor({state: 'detached', timeout: 5000});
        const shared = await page.evaluate(() => window.pwShared);
        assert.equal(shared.length, 1, 'one share');
        assert.deepEqual([shared[0].name, shared[0].type, shared[0].title], ['Pebblewick.png', 'image/png', 'Pebblewick']);
        head = shared[0].head;
      } else {
        assert.equal(await shareCard.getByRole('button', {name: 'Share'}).count(), 0, 'no share without the Web Share API');
        const [download] = await Promise.all([page.waitForEvent('download'), shareCard.getByRole('button', {name: 'Save'}).click()]);
        assert.equal(download.suggestedFilename(), 'Pebblewick.png');
        const bytes = readFileSync(await download.path());
        head = [...bytes.subarray(0, 24)];
        await shareCard.waitFor({state: 'detached', timeout: 5000});
      }
      const be32 = (at) => ((head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]) >>> 0;
      assert.deepEqual(head.slice(0, 8), [137, 80, 78, 71, 13, 10, 26, 10], 'a PNG file');
      assert.deepEqual([be32(16), be32(20)], canvasSize, 'the picture of the whole screen');

      // After a reload, and in a new tab, the store reads it back.
      await page.reload();
      await page.waitForFunction(() => window.pebblewick && window.pebblewick.marks.firstFrame, null, {timeout: 60000});
      assert.equal(await storeBool(page, 'Is_Level_Open_2'), true, 'read back after a reload');
      await page.close();
      ({page, log, cdp} = await openGame(context, server.url));
      assert.equal(await storeBool(page, 'Is_Level_Open_2'), true, 'read back in a new tab');

      // The server stops: the service worker has the whole game.
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, {timeout: 30000});
      await server.stop();
      await page.reload();
      await page.waitForFunction(() => window.pebblewick && window.pebblewick.marks.firstFrame, null, {timeout: 60000});
      await waitFor(page, 'mainscreen_Play_1.png', 20000);
      await page.waitForTimeout(3200);
      const offline = await looks(page, join(shots, `${name}-offline-menu.png`));
      assert.ok(offline.dark < 0.05 && offline.colours > 60, 'the menu draws offline');
      assert.equal(await storeBool(page, 'Is_Level_Open_2'), true, 'and the progress is there');
      assert.deepEqual(log.filter((l) => /cannot decode|not found|pageerror/.test(l)), [], 'no missing or broken file');
    } finally {
      await browser.close();
      await server.stop();
    }
  });
}
