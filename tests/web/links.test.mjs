// Links leave the page only behind the grown-ups' gate: the more-apps icon asks the gate, a grown-up's
// answer opens the icon's link in a new tab, a browser that blocks the tab gets a card with the link
// to tap instead, a wrong answer opens nothing, and with no network the page says so.
import test from 'node:test';
import assert from 'node:assert/strict';
import {join} from 'node:path';
import {readFileSync} from 'node:fs';
import {answerGate, devices, find, Fingers, launch, openGame, root, startServer, waitFor} from './browser.mjs';

const site = process.env.PW_WEB_SITE || join(root, 'build', 'web', 'site');

// The nine links of the more-apps icons, as this build was configured (its CMake cache).
function moreAppLinks() {
  const cache = readFileSync(join(site, '..', 'CMakeCache.txt'), 'utf8');
  return Array.from({length: 9}, (_, k) => {
    const m = new RegExp(`^PW_MORE_APP_LINK_${k + 1}:STRING=(.*)$`, 'm').exec(cache);
    assert.ok(m, `link ${k + 1} is in the build's settings`);
    return m[1];
  });
}

async function shownIcon(page) {
  for (let k = 1; k <= 9; ++k) if ((await find(page, `More_App_Icon_${k}.png`)).length) return k;
  return 0;
}

// Taps the more-apps icon until the gate asks, with the same icon shown before the tap and once the
// gate is up (the icons take turns every few seconds); returns the link that icon stands for.
async function askForLink(page, fingers, links) {
  for (let tries = 0; tries < 4; ++tries) {
    const frame = (await waitFor(page, 'More_App_Icon_0.png'))[0];
    const before = await shownIcon(page);
    await fingers.tap(frame.x, frame.y);
    await waitFor(page, 'Gate_Panel.png', 10000);
    if (before && (await shownIcon(page)) === before) return links[before - 1];
    const close = (await waitFor(page, 'Rate_Close_Button.png'))[0];
    await fingers.tap(close.x, close.y);
    await page.waitForTimeout(500);
  }
  throw new Error('the icon never stood still for a tap');
}

test('phone: the more-apps link behind the gate, in a new tab or on a card to tap', async () => {
  const server = await startServer(site);
  const browser = await launch();
  try {
    const context = await browser.newContext(devices.phone);
    // The store stays out of the test: any page of it answers at once, here.
    await context.route(/^https:\/\/play\.google\.com\//, (r) => r.fulfill({status: 200, contentType: 'text/html', body: '<title>store</title>'}));
    const {page, log, cdp} = await openGame(context, server.url);
    const fingers = new Fingers(cdp);
    const links = moreAppLinks();
    await waitFor(page, 'mainscreen_Play_1.png', 20000);
    await page.waitForTimeout(3200);  // the menu's entrance
    let tabs = 0;
    context.on('page', () => ++tabs);

    // A wrong answer: the gate goes and nothing opens.
    await askForLink(page, fingers, links);
    await answerGate(page, fingers, {wrong: true});
    await page.waitForTimeout(1500);
    assert.equal((await find(page, 'Gate_Panel.png')).length, 0, 'the gate is gone');
    assert.equal(tabs, 0, 'no tab for a wrong answer');
    assert.ok(!log.some((l) => /Opening /.test(l)));

    // A grown-up's answer: the icon's link in a new tab.
    let link = await askForLink(page, fingers, links);
    const [tab] = await Promise.all([context.waitForEvent('page', {timeout: 10000}), answerGate(page, fingers)]);
    await tab.waitForLoadState();
    assert.equal(tab.url(), link, 'the new tab has the icon\'s link');
    assert.equal(await tab.evaluate(() => window.opener), null, 'the tab cannot reach back into the game');
    await tab.close();

    // A browser that blocks the tab: a card with the link, which a tap opens.
    await page.evaluate(() => { window.open = () => null; });
    link = await askForLink(page, fingers, links);
    await answerGate(page, fingers);
    const card = page.locator('.card', {hasText: 'Open this page?'});
    await card.waitFor({timeout: 10000});
    const open = card.getByRole('link', {name: 'Open'});
    assert.equal(await open.getAttribute('href'), link);
    const [tapped] = await Promise.all([context.waitForEvent('page', {timeout: 10000}), open.click()]);
    await tapped.waitForLoadState();
    assert.equal(tapped.url(), link, 'the tapped link opens the same page');
    await card.waitFor({state: 'detached', timeout: 5000});
    await tapped.close();

    // No network: after the gate the page says so and opens nothing.
    tabs = 0;
    await context.setOffline(true);
    await askForLink(page, fingers, links);
    await answerGate(page, fingers);
    await page.locator('#note', {hasText: 'No network connection'}).waitFor({timeout: 5000});
    assert.equal(tabs, 0, 'no tab while offline');
    assert.deepEqual(log.filter((l) => /pageerror/.test(l)), []);
  } finally {
    await browser.close();
    await server.stop();
  }
});
