// The browser test of the web build: Debian's chromium, driven by playwright-core,
// opens the page as a phone would (390x844, touch, device scale 3), plays the first
// level by touches only, reloads and finds the progress kept, and saves screenshots
// in portrait and landscape.
//
//   node web/test/browser-test.mjs SITE_DIR OUT_DIR
//
// The page tells the test where a player would touch (a widget, the tutorial tip on
// screen) and which screens are up; every action is a touch on the page.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const site = path.resolve(process.argv[2] || 'build/web/web/site');
const out = path.resolve(process.argv[3] || 'build/web/browser-test');
fs.mkdirSync(out, { recursive: true });

function fail(why) {
  console.error('browser test: FAILED: ' + why);
  process.exit(1);
}

// A static server for the site, on a free port of the loopback address only.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream' };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
  const file = path.join(site, path.normalize(name === '/' ? '/index.html' : name));
  if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404);
    res.end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                       'Content-Length': fs.statSync(file).size });
  fs.createReadStream(file).pipe(res);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}/index.html${process.env.QUEN_WEB_QUERY || ''}`;

const chromiumPath = process.env.CHROMIUM || (() => {
  try { return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(); } catch { return ''; }
})();
if (!chromiumPath) fail('chromium is not installed (web/setup.sh installs it)');
// Chromium refuses to run as root inside its sandbox; only then is it turned off.
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args });
const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                           isMobile: true, hasTouch: true });
const page = await context.newPage();
const errors = [];
page.on('pageerror', (e) => errors.push(String(e)));
page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
let downloaded = 0;
page.on('response', async (r) => {
  const length = Number(r.headers()['content-length'] || 0);
  if (r.ok()) downloaded += length;
});

// ---- What the page says; touches. ----
const shown = (type) => page.evaluate((t) => typeof Module === 'object' && Module.calledRun &&
  ccall('quen_screen_shown', 'number', ['string'], [t]) === 1, type);
const place = (fn, arg) => page.evaluate(([f, a]) => {
  if (typeof Module !== 'object' || !Module.calledRun) return null;
  const text = a === undefined ? ccall(f, 'string', [], []) : ccall(f, 'string', ['string'], [a]);
  if (!text) return null;
  const [x, y] = text.split(' ').map(Number);
  const c = document.getElementById('canvas').getBoundingClientRect();
  return { x: c.left + x * c.width, y: c.top + y * c.height };
}, [fn, arg]);
async function touch(p) {
  await page.touchscreen.tap(p.x, p.y);
  await page.waitForTimeout(150);
}
async function touchWidget(widget) {
  const p = await place('quen_widget_point', widget);
  if (!p) return false;
  await touch(p);
  return true;
}
async function until(what, seconds, check) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if (await check()) return;
    await page.waitForTimeout(100);
  }
  fail(what + ' did not happen within ' + seconds + ' s');
}
// rAF intervals over a number of frames, in ms.
const frameTimes = (frames) => page.evaluate((n) => new Promise((resolve) => {
  const times = [];
  let last = performance.now();
  const step = (now) => {
    times.push(now - last);
    last = now;
    if (times.length < n) requestAnimationFrame(step); else resolve(times);
  };
  requestAnimationFrame(step);
}), frames);

// ---- First start: the privacy gate comes first. ----
const gate = ['Policy/PolicyView/WindowPortrait/okButton', 'Policy/PolicyView/WindowLandscape/okButton'];
const gatePlace = async () => (await place('quen_widget_point', gate[0])) || (await place('quen_widget_point', gate[1]));
const start = Date.now();
await page.goto(base, { waitUntil: 'load' });
await until('the privacy gate of a first start', 60, gatePlace);
console.log(`browser test: the first start's privacy gate after ${Date.now() - start} ms`);
console.log(`web.download_mb: ${(downloaded / 1e6).toFixed(2)} MB`);
const settle = () => page.waitForTimeout(2500);  // the screens' fades, at this machine's frame rate
await settle();
await page.screenshot({ path: path.join(out, 'first-start-portrait.png') });

// ---- The first level, by touches: whatever is on screen asks for its touch. ----
let playingFrames = null;
let touches = 0;
await until('the win popup of the first level', 600, async () => {
  if (await shown('ScreenPopupWin')) return true;
  const tip = await place('quen_tip_point');
  if (tip) {
    if (!playingFrames && (await shown('ScreenBottomBar'))) playingFrames = await frameTimes(120);
    await touch(tip);
    touches++;
    return false;
  }
  const ok = await gatePlace();
  if (ok) {
    await touch(ok);
    touches++;
    return false;
  }
  for (const [screen, widget] of [['ScreenComics', 'ScreenComics/nextButton'],
                                  ['ScreenBriefing', 'ScreenBriefing/nextButton'],
                                  ['ScreenMenu', 'ScreenMenu/startGameButton']]) {
    if ((await shown(screen)) && (await touchWidget(widget))) {
      touches++;
      return false;
    }
  }
  return false;
});
console.log(`browser test: the first level won after ${touches} touches`);
await page.screenshot({ path: path.join(out, 'win-portrait.png') });
await page.setViewportSize({ width: 844, height: 390 });
await settle();
await page.screenshot({ path: path.join(out, 'win-landscape.png') });
await page.setViewportSize({ width: 390, height: 844 });

// ---- Reload: the progress is kept in the browser. ----
const profileText = () => page.evaluate(() => {
  try { return FS.readFile('/persist/quenrith/MainProfile.json', { encoding: 'utf8' }); } catch (e) { return ''; }
});
// The save after the win reaches the browser's store before the page goes.
await page.waitForTimeout(1000);
const before = await profileText();
if (!before) fail('no profile was saved');
// A returning player: the menu is reached when its play button can be touched.
const reloaded = Date.now();
await page.reload({ waitUntil: 'load' });
await until('the menu after the reload', 60, async () => (await place('quen_widget_point', 'ScreenMenu/startGameButton')));
console.log(`web.menu_ms: ${Date.now() - reloaded} ms`);
if (await gatePlace()) fail('the privacy gate is shown again after the reload: the acceptance was lost');
if (await shown('ScreenComics')) fail('the comic is shown again after the reload: the progress was lost');
await settle();
// What the player won and saw comes back as it was saved (the energy's clock and the
// quality the frame rate chose may move on by themselves).
const progress = (text) => {
  const p = JSON.parse(text);
  return JSON.stringify({ finished: p.PlayerData.LevelFinished, comics: p.DisplayComics,
                          energy: p.PlayerData.energyInfo && p.PlayerData.energyInfo.Energy });
};
const after = await profileText();
if (!after || progress(after) !== progress(before))
  fail(`the progress read back after the reload (${after && progress(after)}) is not the one saved (${progress(before)})`);
if (!JSON.parse(before).PlayerData.LevelFinished.length) fail('the won level is not in the saved progress');
console.log('browser test: after the reload the progress is kept: ' + progress(after));
await page.screenshot({ path: path.join(out, 'menu-after-reload-portrait.png') });
await page.setViewportSize({ width: 844, height: 390 });
await settle();
await page.screenshot({ path: path.join(out, 'menu-after-reload-landscape.png') });

if (playingFrames) {
  const sorted = playingFrames.slice(1).sort((a, b) => a - b);
  console.log(`web.frame_ms_p95: ${sorted[Math.floor(sorted.length * 0.95)].toFixed(1)} ms`);
}
if (errors.length) fail('the page reported errors:\n  ' + errors.join('\n  '));
console.log('browser test: passed; screenshots in ' + out);
await browser.close();
server.close();
