// Runs the game's own bot inside the page (index.html?bot=1&levels=9, the same bot as
// --bot) and reads its lines from the console: every level is won, none is stuck.
'use strict';
const assert = require('assert');
const { runPageTest, waitForLine } = require('./browser.js');

runPageTest(async ({ page, lines, server }) => {
  const started = Date.now();
  await page.goto(server.url + '?bot=1&levels=9');
  const last = await waitForLine(lines, /^\[BOT\] (won \d+ of|stuck)/, 600000);
  const bot = lines.filter((l) => l.startsWith('[BOT]'));
  console.log(bot.join('\n'));
  console.log(`bot_levels: ${((Date.now() - started) / 1000).toFixed(1)} s in the page`);
  assert.match(last, /^\[BOT\] won 9 of 9 levels/);
  const won = bot.filter((l) => / won stage /.test(l)).map((l) => +/level (\d+)/.exec(l)[1]);
  assert.deepStrictEqual(won.sort((a, b) => a - b), [1, 2, 3, 4, 5, 6, 7, 8, 9], 'each level won once');
  assert.ok(!lines.some((l) => l.startsWith('PAGE ERROR')), lines.filter((l) => l.startsWith('PAGE ERROR')).join('\n'));
  console.log('bot_levels: passed');
});
