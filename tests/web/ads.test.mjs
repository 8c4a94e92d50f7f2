// The simulated ad networks in the page, asked for in its address ("?ads=demo"): the banner lies
// over the canvas's bottom strip and the game squeezes itself above it (the strip holds nothing of
// the game), the interstitial card covers the page and takes the back key, and once closed the game
// goes on. Without the address's setting no advert shows (play.test.mjs).
import test from 'node:test';
import assert from 'node:assert/strict';
import {join} from 'node:path';
import {mkdirSync} from 'node:fs';
import {devices, find, Fingers, launch, looks, openGame, root, startServer, waitFor} from './browser.mjs';

const site = process.env.PW_WEB_SITE || join(root, 'build', 'web', 'site');
const shots = process.env.PW_WEB_SHOTS || join(root, 'build', 'web', 'shots');
mkdirSync(shots, {recursive: true});

// The banner's strip and a strip of the same height above it, as the page shows them with the
// banner itself hidden: what the game draws there.
async function underBanner(page, box) {
  const banner = page.locator('#adBanner');
  await banner.evaluate((e) => { e.style.visibility = 'hidden'; });
  const strip = await looks(page, undefined, {x: box.x, y: box.y + 1, width: box.width, height: box.height - 1});
  const above = await looks(page, undefined, {x: box.x, y: box.y - box.height, width: box.width, height: box.height});
  await banner.evaluate((e) => { e.style.visibility = ''; });
  return {strip, above};
}

test('phone with ?ads=demo: a banner over an empty strip, an interstitial that closes, and the game goes on', async () => {
  const server = await startServer(site);
  const browser = await launch();
  try {
    const context = await browser.newContext(devices.phone);
    const {page, log, cdp} = await openGame(context, server.url + '?ads=demo');
    const fingers = new Fingers(cdp);
    const play = (await waitFor(page, 'mainscreen_Play_1.png', 20000))[0];

    const banner = page.locator('#adBanner');
    await banner.waitFor({state: 'visible', timeout: 15000});
    assert.match(await banner.textContent(), /^AdMob test banner \(child-directed, under age\)$/);
    const box = await banner.boundingBox();
    const canvas = await page.locator('#screen').boundingBox();
    assert.ok(Math.abs(box.y + box.height - (canvas.y + canvas.height)) < 1 && Math.abs(box.width - canvas.width) < 1,
      `the banner spans the canvas's bottom edge (${JSON.stringify(box)} in ${JSON.stringify(canvas)})`);
    assert.ok(Math.abs(box.height / canvas.height - 0.09) < 0.005, `a banner's height (${box.height} of ${canvas.height})`);

    // The squeeze takes a second: then nothing of the game is left under the banner.
    let under;
    for (const end = Date.now() + 10000; Date.now() < end; await page.waitForTimeout(200)) {
      under = await underBanner(page, box);
      if (under.strip.dark === 1) break;
    }
    assert.equal(under.strip.dark, 1, `the strip under the banner is empty (${JSON.stringify(under)})`);
    assert.ok(under.above.dark < 0.2 && under.above.colours > 20, `the game reaches down to the banner (${JSON.stringify(under)})`);
    await looks(page, join(shots, 'phone-ads-menu.png'));

    // A tap on the banner is the banner's.
    await fingers.tap(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForTimeout(200);
    assert.ok(log.some((l) => /AdMob banner tapped/.test(l)), 'the banner took the tap');

    // Play: the loading screen asks for an interstitial, a card over the whole page.
    await page.waitForTimeout(2500);  // past the menu's start lock
    await fingers.tap(play.x, play.y);
    const card = page.locator('#adCard');
    await card.waitFor({state: 'visible', timeout: 15000});
    assert.match(await card.textContent(), /AdMob interstitial.*test advert: \d s/);
    assert.equal(await card.getByRole('button').count(), 0, 'no way out before the countdown ends');
    assert.ok(await page.evaluate(() => document.getElementById('adCard').contains(
      document.elementFromPoint(innerWidth / 2, innerHeight / 2))), 'a finger anywhere lands on the card');
    await looks(page, join(shots, 'phone-ads-interstitial.png'));
    // Behind it the level select arrives; the back key is the card's, not the game's.
    await waitFor(page, 'Level_Main_1.png', 15000);
    const closableYet = (await card.getByRole('button').count()) > 0;
    await page.keyboard.press('Escape');
    await page.waitForTimeout(600);
    if (!closableYet) assert.ok(await card.isVisible(), 'the card stays until its countdown ends');
    assert.ok((await find(page, 'Level_Main_1.png')).length, 'the game did not go back');
    assert.equal((await find(page, 'mainscreen_Play_1.png')).length, 0, 'the menu did not come');

    if (await card.isVisible()) {
      const close = card.getByRole('button', {name: 'Close'});
      await close.waitFor({timeout: 15000});
      await close.click();
      await card.waitFor({state: 'hidden', timeout: 5000});
    }
    assert.ok(log.some((l) => /AdMob interstitial closed/.test(l)));

    // The game goes on: the first level's card starts it, with the banner still below.
    const level = (await waitFor(page, 'Level_Main_1.png'))[0];
    await fingers.tap(level.x, level.y);
    await waitFor(page, 'Common_Hint_Popup.png', 15000);
    await page.waitForTimeout(1200);
    assert.ok(await banner.isVisible(), 'the banner stays');
    const level1 = await underBanner(page, box);
    assert.equal(level1.strip.dark, 1, `the level keeps the strip empty too (${JSON.stringify(level1)})`);
    await looks(page, join(shots, 'phone-ads-level1.png'));
    assert.deepEqual(log.filter((l) => /pageerror/.test(l)), []);
  } finally {
    await browser.close();
    await server.stop();
  }
});
