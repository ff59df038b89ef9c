// A save the browser's storage refuses: the page says so on screen and the last saved record
// stays as it was. The save folder is made read-only from the page, then a settings switch
// (which saves at once) is tapped.
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve, launch, phonePage, collectConsole, waitForLine } = require('./browser.js');

const FOLDER = '/libsdl/ragdash/ragdash';
const SAVE = FOLDER + '/save_data.json';

async function main(dir) {
  const server = await serve(dir);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ragdash-web-'));
  const browser = await launch(profile);
  try {
    const page = await phonePage(browser);
    const lines = [];
    collectConsole(page, lines);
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
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main(path.resolve(process.argv[2] || 'build/web')).catch((e) => { console.error(e); process.exit(1); });
