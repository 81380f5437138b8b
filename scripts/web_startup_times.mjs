// Times the pages in headless chromium: from the page's request to the end of its first frame (the
// engine's own "first-frame" moment, as scripts/startup_times.sh reads it on the desktop), in a fresh
// browser (cold: nothing cached, the GPU process starting) and in a browser that has shown the page
// before (warm); then the frames a second once the page runs. The pages are asked for ?timings, and the
// last warm start's stages and work are printed as the desktop's are.
//   node scripts/web_startup_times.mjs BASE_ADDRESS [PAGE ...] [--runs N]
// Run by scripts/web.sh --startup-times, which serves the pages and gives BASE_ADDRESS.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const { default: puppeteer } = await import(path.join(here, '../.tools/web/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js'));

const chromiumArguments = ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
const settledMillis = 2000;
const countedMillis = 3000;

const options = process.argv.slice(2);
const runsAt = options.indexOf('--runs');
const runs = runsAt >= 0 ? Number(options.splice(runsAt, 2)[1]) : 5;
const [baseAddress, ...askedPages] = options;
const pages = askedPages.length > 0 ? askedPages : ['kestrova_tolvan', 'kestrova_brennick'];
if (!baseAddress || !(runs >= 1)) {
  console.error('usage: node scripts/web_startup_times.mjs BASE_ADDRESS [PAGE ...] [--runs N]');
  process.exit(2);
}

function launchBrowser() {
  return puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: 'new', args: chromiumArguments });
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Opens the page, waits for the end of its first frame and returns the engine's timing lines with the
// milliseconds from the request to that frame's end; the page is left open.
async function startPage(browser, pageName) {
  const page = await browser.newPage();
  const lines = [];
  page.on('console', message => lines.push(message.text()));
  await page.goto(`${baseAddress}/${pageName}.html?timings`, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction('window.kestrovaFrameNumber && kestrovaFrameNumber() >= 1',
                             { polling: 'raf', timeout: 120000 });
  const timeOrigin = await page.evaluate('performance.timeOrigin');
  const stageMillis = {};
  for (const line of lines) {
    const stage = line.match(/^timing stage (\S+) (\d+)$/);
    if (stage)
      stageMillis[stage[1]] = Number(stage[2]) / 1000 - timeOrigin;
  }
  if (stageMillis['first-frame'] === undefined)
    throw new Error(`${pageName} printed no first-frame moment; it said:\n${lines.join('\n')}`);
  return { page, lines, stageMillis, firstFrameMillis: stageMillis['first-frame'] };
}

async function framesASecond(page) {
  await new Promise(resolve => setTimeout(resolve, settledMillis));
  const [firstFrame, firstMillis] = await page.evaluate('[kestrovaFrameNumber(), performance.now()]');
  await new Promise(resolve => setTimeout(resolve, countedMillis));
  const [lastFrame, lastMillis] = await page.evaluate('[kestrovaFrameNumber(), performance.now()]');
  return (lastFrame - firstFrame) * 1000 / (lastMillis - firstMillis);
}

async function coldStarts(pageName) {
  const millis = [];
  for (let runN = 0; runN < runs; runN++) {
    const browser = await launchBrowser();
    millis.push((await startPage(browser, pageName)).firstFrameMillis);
    await browser.close();
  }
  return millis;
}

// The warm starts, the frame rate of the last, and its timing lines.
async function warmStarts(pageName) {
  const browser = await launchBrowser();
  await (await startPage(browser, pageName)).page.close();
  const millis = [];
  let last = null;
  for (let runN = 0; runN < runs; runN++) {
    if (last)
      await last.page.close();
    last = await startPage(browser, pageName);
    millis.push(last.firstFrameMillis);
  }
  const rate = await framesASecond(last.page);
  await browser.close();
  return { millis, rate, last };
}

function printStages(start) {
  const order = ['main', 'window', 'programs-built', 'models-loaded', 'first-frame'];
  console.log('  stages of the last warm start, milliseconds from the request: ' +
              order.filter(name => start.stageMillis[name] !== undefined)
                   .map(name => `${name} ${start.stageMillis[name].toFixed(0)}`).join(', '));
  const work = start.lines.map(line => line.match(/^timing spent (\S+) (\d+) (\d+)$/)).filter(Boolean)
                          .map(([, name, micros, times]) => `${name} ${(Number(micros) / 1000).toFixed(0)}` +
                                                            (times !== '0' ? ` (${times}x)` : ''));
  console.log('  where its time went, milliseconds: ' + work.join(', '));
}

for (const pageName of pages) {
  const cold = await coldStarts(pageName);
  const warm = await warmStarts(pageName);
  const list = millis => millis.map(value => value.toFixed(0)).join(' ');
  console.log(`${pageName}, request to the end of the first frame, median of ${runs} runs:`);
  console.log(`  cold (a fresh browser)     ${median(cold).toFixed(0).padStart(6)} ms   (${list(cold)})`);
  console.log(`  warm (the page seen before) ${median(warm.millis).toFixed(0).padStart(5)} ms   (${list(warm.millis)})`);
  console.log(`  frames a second once running: ${warm.rate.toFixed(1)}`);
  printStages(warm.last);
}
