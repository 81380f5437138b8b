// The pages in headless chromium: each draws the frame the desktop program draws (same seed, same frame),
// with no GL error or shader log on its console; the viewer page opens an author's folder given to its
// folder picker, and shows a mistake's message with its file and line.
// Run by scripts/web.sh --test, which gives the folders in KESTROVA_PAGES_DIR and KESTROVA_DESKTOP_DIR.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const { default: puppeteer } = await import(path.join(here, '../../.tools/web/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js'));

const pagesDir = process.env.KESTROVA_PAGES_DIR;
const desktopDir = process.env.KESTROVA_DESKTOP_DIR;
const seed = 7;
const pictureFrame = 60;
const carModel = '/dt/models/cars/998_1929_deusenberg_j/root01.txt';
// A pixel differs when one of its channels is off by more than this; at most this share of them may.
const channelTolerance = 24;
const mostDifferingShare = 0.02;

const contentTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                       '.data': 'application/octet-stream' };

// Serves the pages' folder, and nothing outside it, on 127.0.0.1 at a free port.
function servePages() {
  const server = createServer((request, response) => {
    const wanted = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(pagesDir, path.normalize(wanted));
    if (!file.startsWith(pagesDir + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = readFileSync(file);
      response.writeHead(200, { 'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The desktop program's picture of the frame, as a PNG data: address.
function desktopPicture(program, args, folder) {
  const picturePath = path.join(folder, program + '.png');
  execFileSync(path.join(desktopDir, program), args, {
    env: { ...process.env, KESTROVA_SEED: String(seed), KESTROVA_PICTURE_FRAME: String(pictureFrame),
           KESTROVA_PICTURE_PATH: picturePath },
    stdio: 'ignore', timeout: 60000 });
  return 'data:image/png;base64,' + readFileSync(picturePath).toString('base64');
}

// A page open in the browser, keeping what its console said.
async function openPage(browser, address) {
  const page = await browser.newPage();
  const said = [];
  page.on('console', message => said.push({ type: message.type(), text: message.text() }));
  page.on('pageerror', error => said.push({ type: 'error', text: error.message }));
  await page.goto(address);
  return { page, said };
}

async function pictureOfPage(page) {
  await page.waitForFunction('window.kestrovaPicture && window.kestrovaPicture() !== null',
                             { timeout: 120000, polling: 100 });
  return page.evaluate('kestrovaPicture()');
}

// The shares of the pixels of two pictures of one size that differ, and of the second's that are not dark,
// decoded by the browser itself.
function differingShares(page, first, second) {
  return page.evaluate(async (a, b, tolerance) => {
    async function pixels(address) {
      const image = await createImageBitmap(await (await fetch(address)).blob());
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, image.width, image.height);
    }
    const [one, other] = [await pixels(a), await pixels(b)];
    if (one.width !== other.width || one.height !== other.height)
      return { differing: 1, lit: 0 };
    let lit = 0;
    let differing = 0;
    for (let i = 0; i < one.data.length; i += 4) {
      const off = Math.max(Math.abs(one.data[i] - other.data[i]), Math.abs(one.data[i + 1] - other.data[i + 1]),
                           Math.abs(one.data[i + 2] - other.data[i + 2]));
      if (off > tolerance)
        differing++;
      if (other.data[i] + other.data[i + 1] + other.data[i + 2] > 60)
        lit++;
    }
    return { differing: differing / (one.width * one.height), lit: lit / (one.width * one.height) };
  }, first, second, channelTolerance);
}

// Before the page's own scripts: on every frame of the browser, how much of the canvas shows the loading
// bar's green fill, with the engine's frame number (0 while it loads).
function watchLoadingBar() {
  window.barLooks = [];
  function look() {
    const canvas = document.getElementById('canvas');
    if (canvas && canvas.width > 0) {
      const copy = new OffscreenCanvas(canvas.width, canvas.height);
      const context = copy.getContext('2d');
      context.drawImage(canvas, 0, 0);
      const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let green = 0;
      for (let i = 0; i < rgba.length; i += 4)
        if (rgba[i] < 40 && rgba[i + 1] > 200 && rgba[i + 2] < 40)
          green++;
      window.barLooks.push({ frame: window.kestrovaFrameNumber ? window.kestrovaFrameNumber() : 0, green });
    }
    requestAnimationFrame(look);
  }
  requestAnimationFrame(look);
}

// What a page must never say: a GL error, a shader's log, a fault of the script or the engine.
function faultsSaid(said) {
  return said.filter(m => m.type === 'error' || m.type === 'warn' || m.type === 'warning' ||
                          /GL ERROR|INVALID_|infoLog|shader/i.test(m.text)).map(m => m.text);
}

describe('the pages', () => {
  let server;
  let browser;
  let origin;
  let pictureFolder;

  before(async () => {
    assert.ok(pagesDir && desktopDir, 'KESTROVA_PAGES_DIR and KESTROVA_DESKTOP_DIR name the two builds');
    server = await servePages();
    origin = 'http://127.0.0.1:' + server.address().port;
    browser = await puppeteer.launch({
      executablePath: '/usr/bin/chromium', headless: 'new',
      args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'] });
    pictureFolder = mkdtempSync(path.join(tmpdir(), 'kestrova-pages-'));
  });

  after(async () => {
    await browser?.close();
    server?.close();
    if (pictureFolder)
      rmSync(pictureFolder, { recursive: true, force: true });
  });

  const cases = [
    { program: 'kestrova_tolvan', query: '', args: [] },
    { program: 'kestrova_brennick', query: '', args: [] },
    { program: 'kestrova_view', query: '&model=' + carModel, args: [carModel, '--seed', String(seed)] },
  ];
  for (const c of cases) {
    test(c.program + ' draws the desktop picture of frame ' + pictureFrame, async t => {
      const expected = desktopPicture(c.program, c.args, pictureFolder);
      const { page, said } = await openPage(browser,
        `${origin}/${c.program}.html?seed=${seed}&pictureFrame=${pictureFrame}${c.query}`);
      const drawn = await pictureOfPage(page);
      const shares = await differingShares(page, expected, drawn);
      t.diagnostic(`${(shares.differing * 100).toFixed(2)} % of the pixels differ, ${(shares.lit * 100).toFixed(1)} % lit`);
      assert.ok(shares.lit > 0.1, `the page drew little: ${(shares.lit * 100).toFixed(1)} % of its pixels lit`);
      assert.ok(shares.differing <= mostDifferingShare, `${(shares.differing * 100).toFixed(2)} % of the pixels differ`);
      assert.deepEqual(faultsSaid(said), []);
      await page.close();
    });
  }

  test('the loading bar is seen filling up while kestrova_brennick loads', async () => {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(watchLoadingBar);
    await page.goto(`${origin}/kestrova_brennick.html?seed=${seed}`);
    await page.waitForFunction('window.kestrovaFrameNumber && window.kestrovaFrameNumber() >= 2', { timeout: 120000 });
    const whileLoading = (await page.evaluate('window.barLooks')).filter(look => look.frame === 0 && look.green > 0);
    const fills = [...new Set(whileLoading.map(look => look.green))];
    assert.ok(fills.length >= 3, 'the bar was seen at ' + fills.length + ' lengths: ' + fills.join(', '));
    assert.ok(Math.max(...fills) > fills[0], 'the bar grows: ' + fills.join(', '));
    await page.close();
  });

  describe('the viewer page', () => {
    // Gives the fixture folder to the folder picker and waits for the load's summary line.
    async function openFixture(name) {
      const { page, said } = await openPage(browser, `${origin}/kestrova_view.html?seed=${seed}`);
      await page.waitForFunction('window.kestrovaFrameNumber && window.kestrovaFrameNumber() >= 1',
                                 { timeout: 120000 });
      const picker = await page.$('#folder');
      await picker.uploadFile(path.join(here, 'fixtures', name));
      const modelPath = `/dt/models/authored/${name}/root01.txt`;
      await page.waitForFunction(p => document.getElementById('messages').textContent.includes('kestrova_view: ' + p),
                                 { timeout: 60000 }, modelPath);
      return { page, said, messages: await page.$eval('#messages', e => e.textContent), modelPath };
    }

    test('opens a folder given to its folder picker, its includes and all', async () => {
      const { page, said, messages, modelPath } = await openFixture('stool');
      assert.match(messages, new RegExp(`kestrova_view: ${modelPath}: [1-9][0-9]* vertices, 0 messages`));
      assert.match(await page.title(), /^root01\.txt - /);
      assert.deepEqual(faultsSaid(said), []);
      await page.close();
    });

    test('lists the shipped models and the reference\'s examples, opens one, and takes the keys', async () => {
      const { page, said } = await openPage(browser, `${origin}/kestrova_view.html?seed=${seed}`);
      await page.waitForFunction(() => document.querySelectorAll('#shipped button').length > 0 &&
                                       window.kestrovaFrameNumber() >= 1, { timeout: 120000 });
      const listed = await page.$$eval('#shipped button', buttons => buttons.map(button => button.textContent));
      for (const model of ['cars/998_1929_deusenberg_j/root01.txt', 'misc/999_brennick01red/root01.txt',
                           'examples/shapes.txt', 'examples/table_6_variant.txt'])
        assert.ok(listed.includes(model), model + ' is not in the list: ' + listed.join(', '));
      assert.ok(!listed.some(model => model.startsWith('viewer/')), 'the floor is no model to show');
      await page.evaluate(() => [...document.querySelectorAll('#shipped button')]
        .find(button => button.textContent === 'examples/shapes.txt').click());
      await page.waitForFunction(() => document.getElementById('messages').textContent
        .includes('kestrova_view: /dt/models/examples/shapes.txt: '), { timeout: 60000 });
      assert.match(await page.$eval('#messages', e => e.textContent), /shapes\.txt: [1-9][0-9]* vertices, 0 messages/);
      await page.waitForFunction(() => document.title.startsWith('shapes.txt - '), { timeout: 10000 });
      assert.match(await page.title(), / - grid /);
      await page.focus('#canvas');
      await page.keyboard.press('KeyG');
      await page.waitForFunction(() => !document.title.includes(' - grid '), { timeout: 10000 });
      assert.deepEqual(faultsSaid(said), []);
      await page.close();
    });

    test('shows a mistake with its file and line, and counts it in the title', async () => {
      const { page, messages, modelPath } = await openFixture('stool_mistake');
      assert.ok(messages.includes(`at ${modelPath}:4`), messages);
      assert.match(messages, /unhandled Color format/);
      assert.match(await page.title(), /[1-9][0-9]* messages?/);
      await page.close();
    });
  });
});
