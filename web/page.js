// The page of fdpreserve, and its Web Worker: the same script runs in both.
// In the worker it loads the WebAssembly check (fdpreserve_web.js, or the
// module written into the one-file page) and answers one run a message; in
// the page it keeps the input as bytes, asks the worker, and shows the
// report, the explanation and the warnings exactly as the command line
// writes them. window.fdpreserve.run(bytes, name, mode) is the same run for
// scripts and tests.
'use strict';

if (typeof document === 'undefined') {
  // ---- the worker ----
  if (typeof createFdpreserve === 'undefined') importScripts('fdpreserve_web.js');
  const modes = {check: 0, explain: 1, all: 2};
  const loaded = createFdpreserve();
  loaded.then(() => postMessage({ready: true}),
              (e) => postMessage({ready: false, error: String(e)}));
  const put = (m, bytes, at) => m.HEAPU8.set(bytes, at >>> 0);
  const part = (m, i) => {
    const at = m._fdpreserve_part(i) >>> 0;
    return m.HEAPU8.slice(at, at + (m._fdpreserve_part_size(i) >>> 0));
  };
  self.onmessage = async (event) => {
    const {id, bytes, name, mode} = event.data;
    const m = await loaded;
    const started = performance.now();
    put(m, bytes, m._fdpreserve_input(bytes.length));
    const nameBytes = new TextEncoder().encode(name);
    put(m, nameBytes, m._fdpreserve_name(nameBytes.length));
    const verdict = m._fdpreserve_run(modes[mode] ?? 0);
    const text = (i) => new TextDecoder().decode(part(m, i));
    if (verdict < 0) {
      postMessage({id, error: text(3)});
      return;
    }
    const report = part(m, 0);
    postMessage({
      id, report, explanation: mode === 'check' ? '' : text(1), warnings: text(2),
      verdict: verdict === 1 ? 'preserved' : 'not-preserved',
      milliseconds: performance.now() - started,
    }, [report.buffer]);
  };
} else {
  // ---- the page ----
  const here = document.currentScript;
  const $ = (id) => document.getElementById(id);
  const bigInput = 256 * 1024;  // larger inputs are checked without being shown

  // The worker: from this script's own file when the page is served, from
  // the text of the module and of this script when they are written in.
  const worker = (() => {
    if (here.src) return new Worker(here.src);
    const source = $('module').textContent + '\n' + here.textContent;
    return new Worker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})));
  })();
  const waiting = new Map();
  let nextId = 0;
  let markReady;
  const ready = new Promise((resolve, reject) => { markReady = {resolve, reject}; });
  worker.onmessage = (event) => {
    const data = event.data;
    if ('ready' in data) {
      if (data.ready) markReady.resolve(performance.now());
      else markReady.reject(new Error(data.error));
      return;
    }
    const run = waiting.get(data.id);
    waiting.delete(data.id);
    if (data.error !== undefined) run.reject(new Error(data.error));
    else run.resolve(data);
  };

  // One run of the check on bytes named name; mode "check", "explain" or "all".
  function run(bytes, name, mode) {
    const id = nextId++;
    const copy = new Uint8Array(bytes);
    return new Promise((resolve, reject) => {
      waiting.set(id, {resolve, reject});
      worker.postMessage({id, bytes: copy, name, mode}, [copy.buffer]);
    });
  }

  // ---- what is checked: the bytes and their name ----
  let input = {bytes: new Uint8Array(0), name: 'input.txt', typed: true};
  let lastBytes = null;  // the bytes of the last run, for showing its lines

  const decoder = new TextDecoder();
  // The text to show for bytes: a CR that ends no line would end one in
  // the text area, and so stands there as a visible mark.
  const shown = (bytes) => decoder.decode(bytes).replace(/\r(?!\n)/g, '\u240d');

  function load(bytes, name) {
    input = {bytes, name, typed: false};
    const big = $('big');
    if (bytes.length > bigInput) {
      $('input').value = '';
      big.textContent = `${name} (${bytes.length.toLocaleString('en')} bytes) is checked ` +
        'without being shown here; typing in the text area checks the typed text instead.';
      big.hidden = false;
    } else {
      $('input').value = shown(bytes);
      big.hidden = true;
    }
  }

  function typed() {
    return {bytes: new TextEncoder().encode($('input').value), name: 'input.txt', typed: true};
  }

  // ---- showing a run ----
  const glosses = {'preserved': 'dependency-preserving', 'not-preserved': 'not dependency-preserving'};
  let report = new Uint8Array(0);
  let reportUrl = null;

  function lastLine(bytes) {
    let end = bytes.length;
    if (end > 0 && bytes[end - 1] === 10) --end;
    let start = bytes.lastIndexOf(10, end - 1) + 1;
    return bytes.subarray(start, end);
  }

  function withEnds(bytes) {
    if (!document.querySelector('input[name=eol][value=crlf]').checked) return bytes;
    let lines = 0;
    for (const b of bytes) if (b === 10) ++lines;
    const out = new Uint8Array(bytes.length + lines);
    let o = 0;
    for (const b of bytes) {
      if (b === 10) out[o++] = 13;
      out[o++] = b;
    }
    return out;
  }

  function offerDownload(name) {
    if (reportUrl) URL.revokeObjectURL(reportUrl);
    reportUrl = URL.createObjectURL(new Blob([withEnds(report)], {type: 'application/octet-stream'}));
    const link = $('download');
    link.href = reportUrl;
    const dot = name.lastIndexOf('.');
    link.download = (dot > 0 ? name.slice(0, dot) : name) + '.report';
    link.removeAttribute('aria-disabled');
  }

  // One element a line; the LINE after "NAME:" is a link to that line.
  function showLines(box, title, text, name) {
    const lines = text === '' ? [] : text.replace(/\n$/, '').split('\n');
    const fragment = document.createDocumentFragment();
    const prefix = name + ':';
    for (const line of lines) {
      const element = document.createElement('div');
      const match = line.startsWith(prefix) && /^(\d+)(:.*)$/s.exec(line.slice(prefix.length));
      if (match) {
        const link = document.createElement('a');
        link.href = '#line-' + match[1];
        link.dataset.line = match[1];
        link.textContent = match[1];
        element.append(prefix, link, match[2]);
      } else {
        element.textContent = line;
      }
      fragment.append(element);
    }
    box.replaceChildren(fragment);
    $(title).hidden = lines.length === 0;
  }

  function show(result, name) {
    report = result.report;
    const verdict = $('verdict');
    const words = document.createElement('span');
    words.className = 'words';
    words.lang = 'hu';
    words.textContent = new TextDecoder('windows-1250').decode(lastLine(report));
    const gloss = document.createElement('span');
    gloss.className = 'gloss';
    gloss.textContent = glosses[result.verdict];
    verdict.replaceChildren(words, gloss);
    verdict.className = result.verdict;
    showLines($('warnings'), 'warnings-title', result.warnings, name);
    showLines($('explanation'), 'explanation-title', result.explanation, name);
    offerDownload(name);
    verdict.dataset.verdict = result.verdict;
  }

  let running = 0;
  async function check(mode) {
    if (input.typed) input = typed();
    const {bytes, name} = input;
    const verdict = $('verdict');
    delete verdict.dataset.verdict;
    verdict.className = 'checking';
    const status = $('status');
    status.textContent = `Checking ${name}\u2026`;
    status.className = 'busy';
    $('line-view').hidden = true;
    const mine = ++running;
    try {
      const result = await run(bytes, name, mode);
      if (mine !== running) return;
      lastBytes = bytes;
      show(result, name);
      const ms = result.milliseconds;
      status.textContent = `${name}: ${bytes.length.toLocaleString('en')} bytes checked in ` +
        (ms < 1 ? 'under a millisecond.' : `${Math.round(ms)} ms.`);
    } catch (e) {
      if (mine !== running) return;
      verdict.replaceChildren();
      verdict.className = '';
      status.textContent = `fdpreserve: cannot check '${name}': ${e.message}`;
    }
    status.className = '';
  }

  // ---- a LINE link: the line selected in the text area, or shown ----
  function lineBounds(text, number) {
    let start = 0;
    for (let n = 1; n < number; ++n) {
      const lf = text.indexOf('\n', start);
      if (lf < 0) return null;
      start = lf + 1;
    }
    let end = text.indexOf('\n', start);
    if (end < 0) end = text.length;
    if (end > start && text[end - 1] === '\r') --end;
    return [start, end];
  }

  function goToLine(number) {
    const area = $('input');
    const view = $('line-view');
    if (lastBytes && lastBytes.length > bigInput) {
      const bounds = lineBounds(decoder.decode(lastBytes), number);
      view.textContent = bounds ? `line ${number}: ${decoder.decode(lastBytes).slice(...bounds)}`
                                : `line ${number}`;
      view.hidden = false;
      return;
    }
    const bounds = lineBounds(area.value, number);
    if (!bounds) return;
    area.focus();
    area.setSelectionRange(bounds[0], bounds[1]);
    // Scrolls the text area so that the line stands in view.
    const lineHeight = parseFloat(getComputedStyle(area).lineHeight) || 20;
    area.scrollTop = Math.max(0, (number - 3) * lineHeight);
  }

  for (const id of ['explanation', 'warnings']) {
    $(id).addEventListener('click', (event) => {
      const link = event.target.closest('a[data-line]');
      if (!link) return;
      event.preventDefault();
      goToLine(Number(link.dataset.line));
    });
  }

  // ---- the share link: #in= and the bytes in base64url ----
  function toBase64url(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function fromBase64url(text) {
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  $('share').addEventListener('click', async () => {
    if (input.typed) input = typed();
    const url = new URL(location.href);
    url.hash = 'in=' + toBase64url(input.bytes);
    history.replaceState(null, '', url);
    const field = $('share-link');
    field.value = url.href;
    field.hidden = false;
    field.select();
    try {
      await navigator.clipboard.writeText(url.href);
    } catch (e) {
      // Without the clipboard the link stands selected in its field.
    }
  });

  function restoreFromAddress() {
    const match = /^#in=([A-Za-z0-9_-]*)$/.exec(location.hash);
    if (!match) return false;
    try {
      load(fromBase64url(match[1]), 'input.txt');
    } catch (e) {
      $('status').textContent = 'The link holds no exercise: its #in= is not base64url.';
      return false;
    }
    check('check');
    return true;
  }

  // ---- the controls ----
  $('input').addEventListener('input', () => {
    input = typed();
    $('big').hidden = true;
  });
  $('input').addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      check('check');
    }
  });
  $('check').addEventListener('click', () => check('check'));
  $('explain').addEventListener('click', () => check($('all').checked ? 'all' : 'explain'));
  for (const radio of document.querySelectorAll('input[name=eol]')) {
    radio.addEventListener('change', () => {
      if ($('verdict').dataset.verdict) offerDownload(input.name);
    });
  }

  async function pick(file) {
    load(new Uint8Array(await file.arrayBuffer()), file.name);
    check('check');
  }
  $('file').addEventListener('change', () => {
    if ($('file').files.length > 0) pick($('file').files[0]);
  });
  const drop = $('drop');
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    if (event.dataTransfer.files.length > 0) pick(event.dataTransfer.files[0]);
  });

  const fromHex = (hex) => new Uint8Array((hex.match(/../g) || []).map((h) => parseInt(h, 16)));
  for (const button of document.querySelectorAll('#examples button')) {
    button.addEventListener('click', () => {
      load(fromHex(button.dataset.hex), button.dataset.name);
      check('check');
    });
  }

  window.addEventListener('hashchange', restoreFromAddress);
  ready.then(() => {
    $('status').textContent = 'Ready.';
    restoreFromAddress();
  }, (e) => {
    $('status').textContent = `fdpreserve: cannot start the checker: ${e.message}`;
  });

  window.fdpreserve = {run, ready};
}
