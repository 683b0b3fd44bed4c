// The page's speed against the command line's: for each input, the median
// of RUNS runs of window.fdpreserve.run in headless Chromium (the whole
// round trip from the page, and the check alone inside the worker) and of
// the native tool (wall clock of the process, by fdpreserve_measure); the
// reports must be equal. Also the size of the wasm and the time until the
// page is ready. Prints the table in Markdown.
//
//   node bench_page.js PAGE_DIR TOOL MEASURE INPUT...
'use strict';

const {spawn, spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const [pageDir, tool, measure, ...inputs] = process.argv.slice(2).map((a) => path.resolve(a));
const runs = Number(process.env.RUNS || 7);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function nativeSeconds(file, report) {
  const out = spawnSync(measure, [String(runs), '600', tool, file, report]).stdout.toString();
  return Number(out.trim().split(/\s+/)[0]);
}

async function main() {
  const port = 9000 + (process.pid % 1000);
  const server = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '-d', pageDir,
                                   String(port)], {stdio: 'ignore'});
  const url = `http://127.0.0.1:${port}/`;
  await new Promise((resolve) => {
    const poll = () => http.get(url, (r) => { r.resume(); resolve(); })
      .on('error', () => setTimeout(poll, 100));
    poll();
  });
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fdpreserve-bench-'));
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--no-first-run'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true, args,
                                          userDataDir: path.join(work, 'profile')});
  try {
    const wasm = fs.readFileSync(path.join(pageDir, 'fdpreserve_web.wasm'));
    console.log(`wasm ${wasm.length} bytes, ${zlib.gzipSync(wasm, {level: 9}).length} gzipped`);
    const readies = [];
    for (let i = 0; i < runs; ++i) {
      const page = await browser.newPage();
      await page.setCacheEnabled(false);
      await page.goto(url, {waitUntil: 'load'});
      readies.push(await page.evaluate(() => window.fdpreserve.ready));
      await page.close();
    }
    console.log(`page ready (wasm compiled), median of ${runs} loads without cache: ` +
                `${Math.round(median(readies))} ms (${readies.map(Math.round).join(', ')})`);
    const page = await browser.newPage();
    await page.goto(url, {waitUntil: 'load'});
    await page.evaluate(() => window.fdpreserve.ready);
    console.log('| input | MB | native s | page s | worker s | page / native |');
    console.log('|---|--:|--:|--:|--:|--:|');
    for (const file of inputs) {
      const bytes = fs.readFileSync(file);
      const report = path.join(work, 'native.report');
      const native = nativeSeconds(file, report);
      const got = await page.evaluate(async (b64, n) => {
        const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
        const rounds = [];
        const inside = [];
        let last;
        for (let i = 0; i < n; ++i) {
          const started = performance.now();
          last = await window.fdpreserve.run(bytes, 'input.txt', 'check');
          rounds.push(performance.now() - started);
          inside.push(last.milliseconds);
        }
        let binary = '';
        for (let i = 0; i < last.report.length; i += 0x8000) {
          binary += String.fromCharCode.apply(null, last.report.subarray(i, i + 0x8000));
        }
        return {rounds, inside, report: btoa(binary)};
      }, bytes.toString('base64'), runs);
      const same = Buffer.from(got.report, 'base64').equals(fs.readFileSync(report));
      const pageS = median(got.rounds) / 1000;
      const workerS = median(got.inside) / 1000;
      console.log(`| ${path.basename(file, '.txt').replace(/-/g, ' ')} | ${(bytes.length / 1e6).toFixed(2)} ` +
                  `| ${native.toFixed(3)} | ${pageS.toFixed(3)} | ${workerS.toFixed(3)} ` +
                  `| ${(pageS / native).toFixed(2)}x${same ? '' : ' (REPORT DIFFERS)'} |`);
    }
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(work, {recursive: true, force: true});
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
