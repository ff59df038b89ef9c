// A save the browser's storage refuses: the page says so on screen and the last saved record
// stays as it was. The save folder is made read-only from the page, then a settings switch
// (which saves at once) is tapped.
'use strict';
const assert = require('assert');
const { runPageTest, waitForLine } = require('./browser.js');

const FOLDER = '/libsdl/ragdash/ragdash';
const SAVE = FOLDER + '/save_data.json';

runPageTest(async ({ page, lines, server }) => {
  await page.goto(server.url + '?fps=30');
  await page.waitForFunction(() => window.Module && Module.calledRun, { timeout: 60000 });
  await waitForLine(lines, /\[SAVE\] Save data to file/, 60000);
  const notice = () => page.evaluate(() => {
    const n = document.getElementById('notice');
    return n.style.display === 'block' ? n.textContent : '';
  });
  assert.strictEqual(await notice(), '', 'no notice while saves are written');
  const before = await page.evaluate((folder, file) => {
    FS.chmod(folder, 0o555);
    return FS.readFile(file, { encoding: 'utf8' });
  }, FOLDER, SAVE);

  const { width, height } = page.viewport();
  // The start panel's settings button (top left), then its first switch (sound).
  await page.touchscreen.tap(width * 0.2, height * 0.064);
  await new Promise((r) => setTimeout(r, 1000));
  await page.touchscreen.tap(width / 2, height * 0.417);
  await waitForLine(lines, /\[SAVE\] cannot /, 30000);
  await page.waitForFunction(() => document.getElementById('notice').style.display === 'block', { timeout: 10000 });
  assert.match(await notice(), /could not be saved; the last saved progress is kept/);
  const after = await page.evaluate((file) => FS.readFile(file, { encoding: 'utf8' }), SAVE);
  assert.strictEqual(after, before, 'the refused save left the record as it was');
  assert.strictEqual(JSON.parse(after).SoundEnabled, true, 'the switch was not stored');
  console.log('save_notice: passed');
});
