// What both page tests share: a static server for build/web and headless Chromium with
// software WebGL 2, driven by puppeteer-core.
'use strict';
const http = require('http');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png' };

// Serves `dir` on 127.0.0.1 at a free port; resolves to { url, close }.
function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(dir) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                         'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((r) => server.close(r)),
  })));
}

// A phone-shaped headless Chromium with touch; `profile` keeps IndexedDB between launches.
async function launch(profile) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--headless=new', '--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader',
           '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
           '--no-first-run', '--no-default-browser-check',
           ...(process.env.WEB_TEST_FLAGS ? process.env.WEB_TEST_FLAGS.split(' ') : [])],
    protocolTimeout: 600000,
    dumpio: !!process.env.WEB_TEST_DUMPIO,
  });
}

async function phonePage(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: 360, height: 720, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  return page;
}

// Lines the page's game printed, collected from the console.
function collectConsole(page, into) {
  page.on('console', (m) => into.push(m.text()));
  page.on('pageerror', (e) => into.push('PAGE ERROR ' + e.message));
}

module.exports = { serve, launch, phonePage, collectConsole };

// Resolves once a line of `lines` (as collectConsole fills it) matches `pattern`.
async function waitForLine(lines, pattern, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const hit = lines.find((l) => pattern.test(l));
    if (hit) return hit;
    if (Date.now() > end) throw new Error(`no console line matching ${pattern} within ${timeoutMs / 1000} s`);
    await new Promise((r) => setTimeout(r, 100));
  }
}
module.exports.waitForLine = waitForLine;

// Runs `test({ page, lines, server, dir })` on a phone page of a fresh browser profile, the
// page's console collected into `lines`, against the build in `dir` (the script's argument,
// build/web by default); everything is closed and removed afterwards, and a failure ends the
// process with exit code 1.
function runPageTest(test) {
  const dir = path.resolve(process.argv[2] || 'build/web');
  (async () => {
    const server = await serve(dir);
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ragdash-web-'));
    const browser = await launch(profile);
    try {
      const page = await phonePage(browser);
      const lines = [];
      collectConsole(page, lines);
      await test({ page, lines, server, dir });
    } finally {
      await browser.close();
      await server.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  })().catch((e) => { console.error(e); process.exit(1); });
}
module.exports.runPageTest = runPageTest;
