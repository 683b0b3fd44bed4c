// Drives headless Chromium through the page and compares everything it
// shows and offers with the command line run on the same bytes: the report
// (LF and CR LF), the explanation and warning lines, the verdict, the share
// link, the one-file variant from file://, the 375 px layout and a
// 10^5-dependency input checked while the page keeps answering.
//
//   node page_test.js TOOL PAGE_DIR INPUT...
//
// TOOL is the native fdpreserve, PAGE_DIR the built page (build-web/web),
// INPUT the .txt files to check. Prints one line per failed check and
// "N passed, M failed"; the exit status is 1 when a check failed.
'use strict';

const {spawn, spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const puppeteer = require('puppeteer-core');
const {bigInput} = require('./big_input');

const [tool, pageDir, ...inputs] = process.argv.slice(2).map((a) => path.resolve(a));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fdpreserve-page-'));
let passed = 0;
let failed = 0;

function expect(ok, what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    console.log(`FAILED: ${what}`);
  }
}
const same = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;
const lines = (text) => (text === '' ? [] : text.replace(/\n$/, '').split('\n'));
const sameLines = (a, b) => a.length === b.length && a.every((line, i) => line === b[i]);
const crlf = (bytes) => Buffer.from(Buffer.from(bytes).toString('latin1').replace(/\n/g, '\r\n'), 'latin1');
const utf8 = (bytes) => new TextDecoder().decode(bytes);

// The command line on bytes named name, run where the file is called name:
// {report, explanation, warnings} for the options given.
function native(bytes, name, options) {
  const dir = fs.mkdtempSync(path.join(work, 'run-'));
  fs.writeFileSync(path.join(dir, name), bytes);
  const run = spawnSync(tool, [...options, name, 'out.report'], {cwd: dir, maxBuffer: 1 << 30});
  if (run.status !== 0) throw new Error(`${tool} ${name}: ${run.stderr}`);
  return {
    report: fs.readFileSync(path.join(dir, 'out.report')),
    explanation: utf8(run.stdout),
    warnings: utf8(run.stderr),
  };
}
const modeOptions = {check: [], explain: ['--explain'], all: ['--explain=all']};

// What the page shows once a run ends.
async function shown(page) {
  await page.waitForSelector('#verdict[data-verdict]', {timeout: 120000});
  return page.evaluate(async () => {
    const link = document.getElementById('download');
    const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    const texts = (id) => [...document.getElementById(id).children].map((e) => e.textContent);
    return {
      report: btoa(binary), download: link.download,
      verdict: document.getElementById('verdict').dataset.verdict,
      words: document.querySelector('#verdict .words').textContent,
      explanation: texts('explanation'), warnings: texts('warnings'),
    };
  }).then((r) => ({...r, report: Buffer.from(r.report, 'base64')}));
}

// Picks file in input#file and waits for the check that it starts.
async function pick(page, file) {
  await page.evaluate(() => {
    document.getElementById('file').value = '';
    delete document.getElementById('verdict').dataset.verdict;
  });
  await (await page.$('input#file')).uploadFile(file);
  return shown(page);
}

// Clicks a control and waits for the run it starts.
async function runBy(page, selector) {
  await page.click(selector);
  return shown(page);
}

async function setEol(page, value) {
  await page.click(`input[name=eol][value=${value}]`);
}

// The page's run against the command line's, in one mode.
function compare(what, got, want, mode, name) {
  expect(same(got.report, want.report), `${what}: report bytes (LF)`);
  expect(got.download === name.replace(/\.[^.]*$/, '') + '.report' ||
         (!name.includes('.') && got.download === name + '.report'),
         `${what}: download name ${got.download}`);
  const verdict = Buffer.from(want.report).toString('latin1').endsWith('nem f\xfcgg\xf5s\xe9g\xf5rz\xf5\n')
    ? 'not-preserved' : 'preserved';
  expect(got.verdict === verdict, `${what}: data-verdict ${got.verdict}`);
  expect(got.words === (verdict === 'preserved' ? 'függőségőrző' : 'nem függőségőrző'),
         `${what}: verdict words ${got.words}`);
  expect(sameLines(got.warnings, lines(want.warnings)), `${what}: warning lines`);
  if (mode !== 'check') {
    expect(sameLines(got.explanation, lines(want.explanation)), `${what}: explanation lines`);
  }
}

// Picked: the file's exact bytes, in the three modes, and the CR LF download.
async function picked(page, file) {
  const name = path.basename(file);
  const bytes = fs.readFileSync(file);
  let got = await pick(page, file);
  compare(`picked ${file}`, got, native(bytes, name, []), 'check', name);
  await setEol(page, 'crlf');
  got = await shown(page);
  expect(same(got.report, crlf(native(bytes, name, []).report)), `picked ${file}: report bytes (CR LF)`);
  await setEol(page, 'lf');
  got = await runBy(page, 'button#explain');
  compare(`picked ${file} explained`, got, native(bytes, name, ['--explain']), 'explain', name);
  await page.click('input#all');
  got = await runBy(page, 'button#explain');
  compare(`picked ${file} explained all`, got, native(bytes, name, ['--explain=all']), 'all', name);
  await page.click('input#all');
}

// Typed: the UTF-8 bytes of what the text area holds once the file's text
// is put there (a text area keeps LF only).
async function typed(page, file) {
  let text;
  try {
    text = new TextDecoder('utf-8', {fatal: true}).decode(fs.readFileSync(file));
  } catch (e) {
    return;  // bytes that are not UTF-8 cannot be typed
  }
  const held = await page.evaluate((value) => {
    const area = document.getElementById('input');
    area.value = value;
    area.dispatchEvent(new Event('input', {bubbles: true}));
    return area.value;
  }, text);
  const bytes = Buffer.from(held, 'utf8');
  let got = await runBy(page, 'button#check');
  compare(`typed ${file}`, got, native(bytes, 'input.txt', []), 'check', 'input.txt');
  got = await runBy(page, 'button#explain');
  compare(`typed ${file} explained`, got, native(bytes, 'input.txt', ['--explain']), 'explain',
          'input.txt');
}

// window.fdpreserve.run in every mode.
async function hook(page, file) {
  const name = path.basename(file);
  const bytes = fs.readFileSync(file);
  for (const mode of ['check', 'explain', 'all']) {
    const got = await page.evaluate(async (b64, n, m) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const r = await window.fdpreserve.run(bytes, n, m);
      let binary = '';
      for (const b of r.report) binary += String.fromCharCode(b);
      return {...r, report: btoa(binary)};
    }, bytes.toString('base64'), name, mode);
    const want = native(bytes, name, modeOptions[mode]);
    const what = `run(${file}, ${mode})`;
    expect(same(Buffer.from(got.report, 'base64'), want.report), `${what}: report`);
    expect(got.explanation === (mode === 'check' ? '' : want.explanation), `${what}: explanation`);
    expect(got.warnings === want.warnings, `${what}: warnings`);
  }
}

function serve(dir) {
  const port = 8000 + (process.pid % 1000);
  const server = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '-d', dir, String(port)],
                       {stdio: 'ignore'});
  const url = `http://127.0.0.1:${port}/`;
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const poll = () => http.get(url, (res) => { res.resume(); resolve({server, url}); })
      .on('error', () => (Date.now() - started > 10000 ? reject(new Error('no server'))
                                                        : setTimeout(poll, 100)));
    poll();
  });
}

async function main() {
  const {server, url} = await serve(pageDir);
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--no-first-run'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
    userDataDir: fs.mkdtempSync(path.join(work, 'profile-')),
  });
  try {
    const page = await browser.newPage();
    page.on('pageerror', (e) => expect(false, `page error: ${e.message}`));
    await page.setViewport({width: 1280, height: 900});
    await page.goto(url, {waitUntil: 'load'});
    const ready = await page.evaluate(() => window.fdpreserve.ready);
    console.log(`page ready (wasm compiled) ${Math.round(ready)} ms after navigation began`);

    for (const file of inputs) {
      await picked(page, file);
      await typed(page, file);
      await hook(page, file);
    }
    await gallery(page, inputs);
    await lineLinks(page, inputs.find((f) => path.basename(f) === 'slips.txt'));
    await share(browser, page, inputs.find((f) => path.basename(f) === 'crlf.txt'));
    await layout(page, inputs.find((f) => path.basename(f) === 'slips.txt'));
    await controls(page);
    await big(page);
    await oneFile(browser, inputs.find((f) => path.basename(f) === 'slips.txt'));
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(work, {recursive: true, force: true});
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed > 0 ? 1 : 0);
}

// Every gallery button checks its file's bytes.
async function gallery(page, files) {
  const names = await page.$$eval('#examples button', (bs) => bs.map((b) => b.dataset.name));
  expect(names.length >= 6, `gallery: ${names.length} examples`);
  for (const name of names) {
    const file = files.find((f) => path.basename(f) === name);
    expect(file !== undefined, `gallery: ${name} is among the inputs`);
    if (!file) continue;
    const got = await runBy(page, `#examples button[data-name="${name}"]`);
    compare(`gallery ${name}`, got, native(fs.readFileSync(file), name, []), 'check', name);
  }
}

// A LINE link selects that line of the text area.
async function lineLinks(page, file) {
  await pick(page, file);
  await runBy(page, 'button#explain');
  const [line, link] = await page.evaluate(() => {
    const a = document.querySelector('#explanation a[data-line]');
    return [Number(a.dataset.line), a.textContent];
  });
  await page.click('#explanation a[data-line]');
  const selected = await page.$eval('textarea#input',
                                    (t) => t.value.slice(t.selectionStart, t.selectionEnd));
  const want = fs.readFileSync(file, 'utf8').split('\n')[line - 1].replace(/\r$/, '');
  expect(String(line) === link && selected === want, `line link ${line}: selects '${selected}'`);
}

// The share link carries the bytes and, opened, checks them again.
async function share(browser, page, file) {
  await pick(page, file);
  await page.click('button#share');
  const link = await page.$eval('#share-link', (e) => e.value);
  const carried = Buffer.from(link.slice(link.indexOf('#in=') + 4), 'base64url');
  expect(same(carried, fs.readFileSync(file)), `share ${file}: #in= holds the exact bytes`);
  const other = await browser.newPage();
  await other.goto(link, {waitUntil: 'load'});
  const got = await shown(other);
  compare(`share ${file} opened`, got, native(fs.readFileSync(file), 'input.txt', []), 'check',
          'input.txt');
  await other.close();
}

// No sideways scrolling at 375 px, with a long explanation shown.
async function layout(page, file) {
  for (const width of [375, 1280]) {
    await page.setViewport({width, height: 800});
    await pick(page, file);
    await page.click('input#all');
    await runBy(page, 'button#explain');
    await page.click('input#all');
    await page.click('button#share');
    const wide = await page.evaluate(() => document.documentElement.scrollWidth);
    expect(wide <= width, `layout at ${width} px: the page is ${wide} px wide`);
    if (process.env.SCREENSHOTS) {
      await page.screenshot({path: path.join(process.env.SCREENSHOTS, `page-${width}.png`),
                             fullPage: true});
    }
  }
  await page.setViewport({width: 1280, height: 900});
}

// Every control has a label, and Ctrl+Enter in the text area checks it.
async function controls(page) {
  const unlabelled = await page.evaluate(() =>
    [...document.querySelectorAll('input, textarea, button, select')]
      .filter((e) => !(e.labels && e.labels.length > 0) && !e.getAttribute('aria-label') &&
                     !(e.tagName === 'BUTTON' && e.textContent.trim() !== ''))
      .map((e) => e.id || e.outerHTML.slice(0, 60)));
  expect(unlabelled.length === 0, `controls without a label: ${unlabelled.join(', ')}`);
  await page.evaluate(() => {
    const area = document.getElementById('input');
    area.value = 'A, B\nA -> B\n';
    area.dispatchEvent(new Event('input', {bubbles: true}));
    delete document.getElementById('verdict').dataset.verdict;
  });
  await page.focus('textarea#input');
  await page.keyboard.down('Control');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Control');
  const got = await shown(page);
  compare('Ctrl+Enter', got, native(Buffer.from('A, B\nA -> B\n'), 'input.txt', []), 'check',
          'input.txt');
}

// 10^5 dependencies, picked: the report as the command line's, the input
// not laid out, and a timer that keeps firing while the worker checks.
async function big(page) {
  const file = path.join(work, 'big.txt');
  fs.writeFileSync(file, bigInput(100000, 1000, 100, 7));
  await page.evaluate(() => {
    window.ticks = [];
    window.timer = setInterval(() => window.ticks.push(performance.now()), 10);
  });
  const got = await pick(page, file);
  const ticks = await page.evaluate(() => {
    clearInterval(window.timer);
    return window.ticks;
  });
  let gap = 0;
  for (let i = 1; i < ticks.length; ++i) gap = Math.max(gap, ticks[i] - ticks[i - 1]);
  const bytes = fs.readFileSync(file);
  compare('10^5 dependencies', got, native(bytes, 'big.txt', []), 'check', 'big.txt');
  expect(ticks.length >= 5 && gap < 1000,
         `10^5 dependencies: the timer fired ${ticks.length} times, longest gap ${Math.round(gap)} ms`);
  const area = await page.$eval('textarea#input', (t) => t.value.length);
  expect(area === 0, `10^5 dependencies: the input is not laid out (${area} characters shown)`);
}

// fdpreserve.html opened from disk: a gallery example and a picked file.
async function oneFile(browser, file) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => expect(false, `one-file page error: ${e.message}`));
  await page.goto('file://' + path.resolve(pageDir, 'fdpreserve.html'), {waitUntil: 'load'});
  await page.evaluate(() => window.fdpreserve.ready);
  const got = await runBy(page, '#examples button[data-name="overview.txt"]');
  const overview = inputs.find((f) => path.basename(f) === 'overview.txt');
  compare('one-file overview.txt', got, native(fs.readFileSync(overview), 'overview.txt', []), 'check',
          'overview.txt');
  await pick(page, file);
  const name = path.basename(file);
  const explained = await runBy(page, 'button#explain');
  compare(`one-file ${file} explained`, explained,
          native(fs.readFileSync(file), name, ['--explain']), 'explain', name);
  await page.close();
}

main().catch((e) => {
  console.log(`FAILED: ${e.stack}`);
  console.log(`${passed} passed, ${failed + 1} failed`);
  process.exit(1);
});
