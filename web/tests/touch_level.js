// Plays level 1 by touch as a person would: taps the start button, taps to dash until the
// win panel shows, checks the panel on a screenshot, then reloads the page and reads the
// save back from the page's file system: the level has advanced.
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { PNG } = require('./png.js');
const { runPageTest, waitForLine } = require('./browser.js');

const SAVE = '/libsdl/ragdash/ragdash/save_data.json';

async function savedLevel(page) {
  return page.evaluate((file) => {
    try { return JSON.parse(FS.readFile(file, { encoding: 'utf8' })).Level; } catch (e) { return null; }
  }, SAVE);
}

runPageTest(async ({ page, lines, server, dir }) => {
  const started = Date.now();
  await page.goto(server.url + '?fps=30');
  await page.waitForFunction(() => window.Module && Module.calledRun, { timeout: 60000 });
  await waitForLine(lines, /\[SAVE\] Save data to file/, 60000);
  console.log(`first frame after ${((Date.now() - started) / 1000).toFixed(2)} s`);
  assert.strictEqual(await savedLevel(page), 1, 'a fresh profile starts at level 1');

  const { width, height } = page.viewport();
  // The start panel's button: centred, 17 % of the screen's height above its bottom edge.
  await page.touchscreen.tap(width / 2, height * 0.83);
  await waitForLine(lines, /Set state to Game/, 30000);
  let outcome = null;
  const deadline = Date.now() + 240000;
  while (!outcome && Date.now() < deadline) {
    await page.touchscreen.tap(width / 2, height / 2);
    await new Promise((r) => setTimeout(r, 250));
    outcome = lines.map((l) => /Set state to (Win|Lose)/.exec(l)).find(Boolean);
  }
  assert.ok(outcome, 'level 1 ends within four minutes of taps');
  assert.strictEqual(outcome[1], 'Win', 'tapping through level 1 wins it');
  await new Promise((r) => setTimeout(r, 2000));  // the panel's entrance

  // Software WebGL in a headless browser starves the compositor while frames run.
  await page.evaluate(() => Module.pauseMainLoop());
  const shot = PNG.read(await page.screenshot({ type: 'png' }));
  await page.evaluate(() => Module.resumeMainLoop());
  fs.writeFileSync(path.join(dir, '..', 'web-test-win.png'), shot.bytes);
  assert.ok(shot.height > shot.width, `portrait screenshot, got ${shot.width}x${shot.height}`);
  assert.ok(shot.distinctColours() > 50, 'the screenshot is not one colour');
  // The money label: the earned amount in the panel's yellow, right of the middle, under
  // the heading (the total's coin sits higher, the yellow next button far lower).
  const yellow = ([r, g, b]) => r > 200 && g > 160 && b < 110;
  const W = shot.width, H = shot.height;
  assert.ok(shot.count(Math.round(W * 0.55), Math.round(H * 0.22), Math.round(W * 0.85), Math.round(H * 0.34), yellow) > 30,
            'the win panel draws the money label');

  // Next loads level 2, which the save then records.
  const synced = await page.evaluate(() => Module.ragdashSynced);
  await page.touchscreen.tap(width / 2, height * 0.81);  // the next button
  await page.waitForFunction((n) => Module.ragdashSyncIdle() && Module.ragdashSynced > n, { timeout: 60000 }, synced);
  await page.waitForFunction(() => Module.ragdashSyncIdle(), { timeout: 60000 });
  await new Promise((r) => setTimeout(r, 1000));
  await page.waitForFunction(() => Module.ragdashSyncIdle(), { timeout: 60000 });
  const afterWin = await savedLevel(page);
  assert.strictEqual(afterWin, 2, 'next after the win saves level 2');
  lines.length = 0;
  await page.reload();
  await page.waitForFunction(() => window.Module && Module.calledRun, { timeout: 60000 });
  await waitForLine(lines, /\[SAVE\]/, 60000);
  assert.strictEqual(await savedLevel(page), 2, 'after a reload the saved level is still 2');
  assert.ok(!lines.some((l) => l.startsWith('PAGE ERROR')), lines.filter((l) => l.startsWith('PAGE ERROR')).join('\n'));
  console.log('touch_level: passed');
});
