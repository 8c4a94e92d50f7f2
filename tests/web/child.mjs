// A child playing Level 1 in the browser: it looks for the picture waiting in the panel, drags it to
// a basket and lets go; when the picture comes back it tries another basket. It knows where the
// baskets are (as a child sees them) but not the order of the pictures nor their colours.
import {find, waitFor} from './browser.mjs';

const kPictures = 24;

// After a drop the level closes its touch gate until the picture has landed in a basket or flown
// back to its slot; the child waits until the level takes touches again (as long as that takes on
// a busy machine).
// Then the picture is either back in its slot or shown in the basket (its target picture).
async function outcome(page, picture, basket) {
  await page.waitForFunction(() => window.Module._pw_probe_level_touchable() === 1, null, {timeout: 20000, polling: 50});
  const target = picture.file.replace('Panel_Item', 'Main_Item');
  for (const end = Date.now() + 10000; Date.now() < end; await page.waitForTimeout(50)) {
    if ((await find(page, picture.file)).length) return 'back';
    const shown = await find(page, target);
    if (shown.some((s) => Math.abs(s.x - basket.x) < basket.w && Math.abs(s.y - basket.y) < basket.h)) return 'placed';
  }
  throw new Error(`${picture.file}: neither back in the panel nor in the basket`);
}

async function panelPictures(page) {
  const shown = [];
  for (let n = 1; n <= kPictures; ++n) {
    const file = `Level_1_Panel_Item_${n}.png`;
    for (const s of await find(page, file)) shown.push({file, ...s});
  }
  return shown;
}

// Plays to the level-complete popup. `midway` runs once after `afterDrops` good drops.
// Every fifth drag has a second finger resting on the sky, as small hands do.
export async function playLevelOne(page, fingers, {afterDrops = -1, midway = null} = {}) {
  await waitFor(page, 'Common_Hint_Popup.png', 15000);
  await page.waitForTimeout(1100);  // the start-up gate
  const close = (await waitFor(page, 'Setting_Close.png'))[0];
  await fingers.tap(close.x, close.y);
  await page.waitForTimeout(600);
  const baskets = [];
  for (let n = 1; n <= 3; ++n) baskets.push((await waitFor(page, `Level_1_Basket_${n}_Back.png`))[0]);
  const sky = {x: baskets[0].x, y: baskets[0].y - baskets[0].h * 0.9};

  let good = 0, refused = 0, drags = 0;
  const deadline = Date.now() + 240000;
  while (!(await find(page, 'Level_Complated_Popup.png')).length) {
    if (Date.now() > deadline) throw new Error(`the level did not end (${good} good drops, ${refused} refused)`);
    const waiting = await panelPictures(page);
    if (!waiting.length) { await page.waitForTimeout(200); continue; }
    const picture = waiting[0];
    let placed = false;
    for (const basket of baskets) {
      const now = (await find(page, picture.file))[0];
      if (!now) break;
      const second = ++drags % 5 === 0;
      if (second) await fingers.put(2, sky.x, sky.y);
      await fingers.drag(now, basket, 1, page);
      if (second) await fingers.lift(2);
      if ((await outcome(page, picture, basket)) === 'placed') { placed = true; break; }
      ++refused;
    }
    if (!placed) throw new Error(`${picture.file}: every basket refused it`);
    ++good;
    if (good === afterDrops && midway) await midway();
  }
  return {good, refused};
}
