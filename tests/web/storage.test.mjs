// Storage the browser refuses (a private window, a full disk, a blocked site): the game goes on in
// memory and says so once; sound is unlocked on the first touch, as browsers require; a page
// turned upright shows the "turn your phone" picture and pauses.
import test from 'node:test';
import assert from 'node:assert/strict';
import {join} from 'node:path';
import {devices, launch, openGame, root, startServer, storeBool, waitFor, Fingers} from './browser.mjs';

const site = process.env.PW_WEB_SITE || join(root, 'build', 'web', 'site');
const frames = (page) => page.evaluate(() => window.Module._pw_probe_frames());

test('refused storage: the game plays on in memory and says so once', async () => {
  const server = await startServer(site);
  const browser = await launch();
  try {
    const context = await browser.newContext(devices.phone);
    await context.addInitScript(() => {
      const refuse = () => { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); };
      Object.defineProperty(window, 'indexedDB', {configurable: true, get: () => ({open: refuse, deleteDatabase: refuse})});
    });
    const {page, log} = await openGame(context, server.url);
    await waitFor(page, 'mainscreen_Play_1.png', 20000);
    assert.equal(await page.evaluate(() => window.pebblewick.store.state), 'memory');
    assert.equal(await page.evaluate(() => window.pebblewick.store.whenSaved()), 'memory', 'never reported saved');
    const notes = log.filter((l) => /storage refused/.test(l));
    assert.equal(notes.length, 1, 'said once in the log');
    assert.match(await page.locator('#note').textContent(), /cannot be saved/);
    // The store still answers through the game, in memory.
    assert.equal(await storeBool(page, 'Is_Level_Open_2'), false);
  } finally {
    await browser.close();
    await server.stop();
  }
});

test('sound is unlocked by the first touch; an upright phone pauses behind the turn picture', async () => {
  const server = await startServer(site);
  const browser = await launch();
  try {
    const context = await browser.newContext(devices.phone);
    const {page, cdp} = await openGame(context, server.url);
    const play = (await waitFor(page, 'mainscreen_Play_1.png', 20000))[0];
    const audio = () => page.evaluate(() => window.Module.twigAudio && [window.Module.twigAudio.unlocked, window.Module.twigAudio.ctx.state]);
    assert.equal((await audio())[0], false, 'not yet unlocked before any touch');
    // A finger on the sky, lifted: the first touch.
    const fingers = new Fingers(cdp);
    await fingers.tap(play.x, 20);
    await page.waitForTimeout(300);
    assert.deepEqual(await audio(), [true, 'running'], 'sound after the first touch');

    // Turned upright: the picture, and no frames; turned back: the game goes on at the same size.
    const before = await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
    await page.setViewportSize({width: 360, height: 780});
    await page.waitForTimeout(300);
    assert.ok(await page.locator('#turn').isVisible(), 'the turn picture shows');
    const at = await frames(page);
    await page.waitForTimeout(400);
    assert.equal(await frames(page), at, 'paused while upright');
    await page.setViewportSize({width: 780, height: 360});
    await page.waitForTimeout(400);
    assert.ok(!(await page.locator('#turn').isVisible()), 'the turn picture goes');
    assert.ok((await frames(page)) > at, 'frames again');
    const after = await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
    assert.deepEqual(after, before, 'laid out once, as on a phone');
    // A wider window: the canvas is fitted, centred, its shape kept.
    await page.setViewportSize({width: 900, height: 360});
    await page.waitForTimeout(300);
    const box = await page.locator('#screen').boundingBox();
    assert.ok(Math.abs(box.width / box.height - before[0] / before[1]) < 0.01, 'the shape is kept');
    assert.ok(Math.abs(box.x - (900 - box.width) / 2) < 1, 'centred');
  } finally {
    await browser.close();
    await server.stop();
  }
});
