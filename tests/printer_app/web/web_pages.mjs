// Opens every page of vxprinter's web interface in a headless chromium, as
// an administrator of a test server of its own on the loopback address:
// each page loads without an error, each form saves what it shows (sent
// unchanged it changes nothing; a changed value is kept, on the next page
// load and in the printer's IPP attributes), the supplies, the test page
// and the identify action show what they should, and the server still runs
// at the end.
//
//   node web_pages.mjs --vxprinter PROGRAM --ipptool PROGRAM --chromium PROGRAM
//                      --icons DIR [--lsan-suppressions FILE]
//
// Prints one line per check and "N passed, N failed"; exits 1 on a failure.
import { chromium } from 'playwright-core';
import { spawn, execFile } from 'node:child_process';
import { mkdtempSync, rmSync, readFileSync, readdirSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const here = dirname(fileURLToPath(import.meta.url));
const run = promisify(execFile);

// Every wait has a limit, generous for a sanitizer build on a busy machine.
const kStartLimitMs = 60000;
const kPageLimitMs = 60000;
const kCommandLimitMs = 60000;
const kJobLimitMs = 180000;
const kIdentifyMs = 30000;  // how long a printer identifies itself

function options() {
  const opts = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i + 1 < argv.length; i += 2) opts[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const name of ['vxprinter', 'ipptool', 'chromium', 'icons']) {
    if (!opts[name]) throw new Error(`missing --${name}`);
  }
  return opts;
}

// ---- results -------------------------------------------------------------

let passed = 0;
let failed = 0;

function check(name, ok, detail = '') {
  if (ok) {
    passed++;
    console.log(`ok - ${name}`);
  } else {
    failed++;
    console.log(`not ok - ${name}${detail ? `: ${detail}` : ''}`);
  }
  return ok;
}

function checkEqual(name, actual, expected) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  return check(name, a === e, `got ${a}, expected ${e}`);
}

// ---- the server ----------------------------------------------------------

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

async function waitFor(what, limitMs, probe) {
  const end = Date.now() + limitMs;
  for (;;) {
    if (await probe()) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(250);
  }
}

class TestServer {
  constructor(opts) {
    this.opts = opts;
    this.dir = mkdtempSync(join(tmpdir(), 'vxprinter-web-'));
    this.env = {
      ...process.env,
      SNAP_COMMON: this.dir,
      TMPDIR: this.dir,
      LSAN_OPTIONS: opts['lsan-suppressions']
        ? `print_suppressions=0:suppressions=${opts['lsan-suppressions']}`
        : 'detect_leaks=0',
    };
    this.exit = null;
  }

  async start() {
    this.port = await freePort();
    this.base = `http://127.0.0.1:${this.port}`;
    this.child = spawn(this.opts.vxprinter, [
      'server', '-o', `server-port=${this.port}`, '-o', 'listen-hostname=127.0.0.1',
      '-o', `spool-directory=${this.dir}/spool`, '-o', `state-file=${this.dir}/state`,
      '-o', `log-file=${this.dir}/log`, '-o', 'log-level=info',
      '-o', `file-device-directory=${this.dir}`,
    ], { env: this.env, stdio: ['ignore', 'inherit', 'inherit'] });
    this.child.on('exit', (code, signal) => { this.exit = { code, signal }; });
    await waitFor('the server to answer', kStartLimitMs, async () => {
      if (this.exit) throw new Error(`vxprinter ended: ${JSON.stringify(this.exit)}\n${this.log()}`);
      try {
        const response = await fetch(`${this.base}/`, { signal: AbortSignal.timeout(5000) });
        return response.status > 0;
      } catch {
        return false;
      }
    });
  }

  running() {
    return this.exit === null;
  }

  log() {
    try {
      return readFileSync(join(this.dir, 'log'), 'utf8');
    } catch {
      return '';
    }
  }

  async command(subcommand, args) {
    return run(this.opts.vxprinter, [subcommand, '-u', `ipp://127.0.0.1:${this.port}/ipp/system`,
      ...args], { env: this.env, timeout: kCommandLimitMs });
  }

  async addPrinter(name, driver) {
    const out = join(this.dir, `out-${name}`);
    await run('mkdir', ['-p', out]);
    await this.command('add', ['-d', name, '-m', driver, '-v', `file://${out}?ext=prn`]);
    return out;
  }

  // The printer's (or with name null, the system's) IPP attributes: name ->
  // value as ipptool shows them.
  async attributes(name) {
    const uri = name ? `ipp://127.0.0.1:${this.port}/ipp/print/${name}`
      : `ipp://127.0.0.1:${this.port}/ipp/system`;
    const file = join(here, name ? 'printer-attributes.test' : 'system-attributes.test');
    const { stdout } = await run(this.opts.ipptool, ['-T', '30', '-t', '-v', uri, file],
      { timeout: kCommandLimitMs });
    const attrs = {};
    for (const line of stdout.split('\n')) {
      const m = /^\s+([a-z0-9-]+) \([^)]*\) = (.*)$/.exec(line);
      if (m) attrs[m[1]] = m[2];
    }
    return attrs;
  }

  async stop() {
    if (this.running()) {
      this.child.kill('SIGTERM');
      await waitFor('the server to end', 30000, async () => !this.running()).catch(() => {
        this.child.kill('SIGKILL');
      });
    }
  }
}

// Attributes that change by themselves between two requests.
const kVolatile = new Set([
  'printer-current-time', 'printer-up-time', 'printer-config-change-date-time',
  'printer-config-change-time', 'printer-state-change-date-time', 'printer-state-change-time',
  'system-current-time', 'system-up-time', 'system-config-change-date-time',
  'system-config-change-time', 'system-state-change-date-time', 'system-state-change-time',
  'printer-state-reasons', 'printer-state', 'printer-state-message', 'queued-job-count',
  'system-state-reasons', 'system-state', 'system-state-message', 'system-configured-printers',
]);

function changedAttributes(before, after) {
  const names = new Set([...Object.keys(before), ...Object.keys(after)]);
  return [...names].filter((n) => !kVolatile.has(n) && before[n] !== after[n])
    .map((n) => `${n}: ${before[n]} -> ${after[n]}`);
}

// ---- the browser ---------------------------------------------------------

let origin = '';
let offSite = new Set();

function sameOrigin(url) {
  return url.startsWith(`${origin}/`) || url === origin;
}

// Requests to other sites (PAPPL's style sheet loads web fonts, its
// configuration page a map) are answered with a failure: the pages must work
// without them, and the test reaches nothing outside this host.
async function keepOnThisHost(context) {
  await context.route((url) => !sameOrigin(url.href), (route) => {
    offSite.add(new URL(route.request().url()).host);
    return route.abort();
  });
}

// Opens a page, noting script errors, failed requests and error responses.
async function openPage(context, url) {
  const page = await context.newPage();
  page.setDefaultTimeout(kPageLimitMs);
  page.problems = [];
  page.on('pageerror', (e) => page.problems.push(`script error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error' && sameOrigin(m.location().url || url)) page.problems.push(`console: ${m.text()}`);
  });
  page.on('requestfailed', (r) => {
    if (sameOrigin(r.url())) page.problems.push(`failed: ${r.url()} ${r.failure()?.errorText}`);
  });
  page.on('response', (r) => { if (r.status() >= 400) page.problems.push(`${r.status()}: ${r.url()}`); });
  const response = await page.goto(url, { waitUntil: 'load', timeout: kPageLimitMs });
  page.firstStatus = response ? response.status() : 0;
  return page;
}

// What a page's form shows: every named control's value as it would be sent.
async function formValues(page, formSelector = 'form') {
  return page.$$eval(`${formSelector} [name]`, (controls) => controls
    .filter((c) => c.name !== 'session-key' && c.type !== 'submit'
      && !((c.type === 'radio' || c.type === 'checkbox') && !c.checked))
    .map((c) => `${c.name}=${c.value}`).sort());
}

async function banner(page) {
  const el = await page.$('.banner');
  return el ? (await el.textContent()).trim() : '';
}

// Every same-origin page a crawl from "/" reaches (GET only; forms are
// tested on their own).
async function crawl(context, base) {
  const seen = new Set(['/']);
  const queue = ['/'];
  const pages = [];
  while (queue.length > 0 && pages.length < 100) {
    const path = queue.shift();
    const page = await openPage(context, base + path);
    const hrefs = await page.$$eval('a[href]', (as) => as.map((a) => a.href));
    pages.push({ path, status: page.firstStatus, problems: page.problems });
    await page.close();
    for (const href of hrefs) {
      const url = new URL(href);
      if (url.origin !== base || url.pathname.endsWith('.txt')) continue;
      if (!seen.has(url.pathname)) {
        seen.add(url.pathname);
        queue.push(url.pathname);
      }
    }
  }
  return pages;
}

// ---- the checks ----------------------------------------------------------

async function checkEveryPage(context, server, printers) {
  const pages = await crawl(context, server.base);
  for (const page of pages) {
    check(`page ${page.path} opens without errors`, page.status === 200 && page.problems.length === 0,
      `status ${page.status}; ${page.problems.join('; ')}`);
  }
  const paths = new Set(pages.map((p) => p.path));
  for (const name of printers) {
    for (const sub of ['/', '/jobs', '/media', '/printing', '/supplies', '/config', '/delete']) {
      check(`the crawl reaches /${name}${sub}`, paths.has(`/${name}${sub}`));
    }
  }
  for (const path of ['/', '/config', '/addprinter']) check(`the crawl reaches ${path}`, paths.has(path));
}

// Submits a page's form unchanged: the banner says it was saved, the page
// shows the same, no IPP attribute changed.
async function checkUnchangedSave(context, server, url, printer, formSelector = 'form') {
  const before = await server.attributes(printer);
  const page = await openPage(context, url);
  const shown = await formValues(page, formSelector);
  await Promise.all([page.waitForNavigation({ timeout: kPageLimitMs }),
    page.click(`${formSelector} input[type=submit]`)]);
  const saved = await banner(page);
  const reshown = await formValues(page, formSelector);
  await page.close();
  const after = await server.attributes(printer);
  check(`${url} saved unchanged says so`, saved === 'Changes saved.', `banner "${saved}"`);
  checkEqual(`${url} shows the same after an unchanged save`, reshown, shown);
  const changed = changedAttributes(before, after);
  check(`${url} saved unchanged changes no attribute`, changed.length === 0, changed.join('; '));
}

// Sets form controls (name -> value; a checkbox takes true/false), submits,
// and returns the form as the next page load shows it.
async function saveChanged(context, url, values) {
  const page = await openPage(context, url);
  for (const [name, value] of Object.entries(values)) {
    const control = page.locator(`form [name="${name}"]`).first();
    const type = await control.getAttribute('type');
    const tag = await control.evaluate((e) => e.tagName);
    if (type === 'checkbox') await control.setChecked(value);
    else if (type === 'radio') await page.check(`form [name="${name}"][value="${value}"]`);
    else if (tag === 'SELECT') await control.selectOption(value);
    else await control.fill(value);
  }
  await Promise.all([page.waitForNavigation({ timeout: kPageLimitMs }),
    page.click('form input[type=submit]')]);
  const saved = await banner(page);
  check(`${url} saves ${JSON.stringify(values)}`, saved === 'Changes saved.', `banner "${saved}"`);
  await page.close();
  const reloaded = await openPage(context, url);
  const shown = await formValues(reloaded);
  await reloaded.close();
  return shown;
}

function shows(values, name, value) {
  return values.includes(`${name}=${value}`);
}

async function checkDefaultsForm(context, server, name) {
  const url = `${server.base}/${name}/printing`;
  const page = await openPage(context, url);
  const sources = await page.$$eval('select[name="media-source"] option', (os) => os.map((o) => o.value));
  const chosen = await page.$eval('select[name="media-source"]', (s) => s.value);
  await page.close();
  const attrs = await server.attributes(name);
  checkEqual(`${name}: the default media's sources are the printer's media-source-supported`,
    [...sources].sort(), attrs['media-source-supported'].split(',').sort());
  check(`${name}: the media source shown is the default's`,
    attrs['media-col-default'].includes(`media-source=${chosen}`), `${chosen} vs ${attrs['media-col-default']}`);
  await checkUnchangedSave(context, server, url, name);

  const target = sources.includes('manual') ? 'manual' : sources[sources.length - 1];
  const wanted = { 'media-source': target, 'print-color-mode': 'monochrome', 'print-quality': 'high',
    'orientation-requested': '4', 'print-scaling': 'fit', 'print-content-optimize': 'photo' };
  if (attrs['sides-supported']?.includes('two-sided-long-edge')) wanted.sides = 'two-sided-long-edge';
  const shown = await saveChanged(context, url, wanted);
  for (const [k, v] of Object.entries(wanted)) check(`${name}: defaults page keeps ${k}=${v}`, shows(shown, k, v));
  const after = await server.attributes(name);
  check(`${name}: media-col-default's source is ${target}`,
    after['media-col-default'].includes(`media-source=${target}`), after['media-col-default']);
  // The media page gave the last source Letter on glossy paper (borderless
  // where the model prints so).
  if (target === sources[sources.length - 1]) {
    const col = after['media-col-default'];
    check(`${name}: media-col-default is what ${target} holds`,
      col.includes('media-size-name=na_letter_8.5x11in') && col.includes('media-type=photographic-glossy'), col);
    const borderless = attrs['media-bottom-margin-supported']?.split(',').includes('0');
    if (borderless) check(`${name}: ... borderless`, col.includes('media-top-margin=0'), col);
  }
  checkEqual(`${name}: print-color-mode-default`, after['print-color-mode-default'], 'monochrome');
  checkEqual(`${name}: print-quality-default`, after['print-quality-default'], 'high');
  checkEqual(`${name}: orientation-requested-default`, after['orientation-requested-default'], 'landscape');
  checkEqual(`${name}: print-scaling-default`, after['print-scaling-default'], 'fit');
  checkEqual(`${name}: print-content-optimize-default`, after['print-content-optimize-default'], 'photo');
  if (wanted.sides) checkEqual(`${name}: sides-default`, after['sides-default'], wanted.sides);
  // Saved again unchanged, the new defaults stay.
  await checkUnchangedSave(context, server, url, name);
}

async function checkMediaForm(context, server, name) {
  const url = `${server.base}/${name}/media`;
  const attrs = await server.attributes(name);
  const page = await openPage(context, url);
  const rows = await page.$$eval('form select[name$="-size"]', (ss) => ss.length);
  const labels = await page.$$eval('form select[name$="-size"] option', (os) => os.map((o) => `${o.value}=${o.textContent}`));
  const text = await page.textContent('body');
  await page.close();
  // Every source but "auto", which holds nothing of its own.
  const sources = attrs['media-source-supported'].split(',').filter((s) => s !== 'auto');
  checkEqual(`${name}: the media page has a row per media source`, rows, sources.length);
  check(`${name}: no size is called "B5 Envelope"`, !text.includes('B5 Envelope'));
  if (labels.some((l) => l.startsWith('iso_b5_176x250mm='))) {
    check(`${name}: ISO B5 is labelled "ISO B5"`, labels.includes('iso_b5_176x250mm=ISO B5'));
  }
  await checkUnchangedSave(context, server, url, name);

  // The last source (the manual feed where there is one) gets Letter on
  // glossy paper, borderless where the model prints so.
  const n = sources.length - 1;
  const wanted = { [`ready${n}-size`]: 'na_letter_8.5x11in', [`ready${n}-type`]: 'photographic-glossy' };
  const borderless = attrs['media-bottom-margin-supported']?.split(',').includes('0');
  if (borderless) wanted[`ready${n}-borderless`] = true;
  if (borderless) {
    // Legal has no borderless twin in the model: refused, nothing changes.
    const before = await server.attributes(name);
    const page2 = await openPage(context, url);
    await page2.selectOption('form [name="ready0-size"]', 'na_legal_8.5x14in');
    await page2.setChecked('form [name="ready0-borderless"]', true);
    await Promise.all([page2.waitForNavigation({ timeout: kPageLimitMs }), page2.click('form input[type=submit]')]);
    const said = await banner(page2);
    await page2.close();
    check(`${name}: borderless Legal is refused`, said === 'This paper size cannot be printed borderless.', said);
    const changed = changedAttributes(before, await server.attributes(name));
    check(`${name}: ... and changes nothing`, changed.length === 0, changed.join('; '));
  }
  const shown = await saveChanged(context, url, wanted);
  check(`${name}: media page keeps Letter in ${sources[n]}`, shows(shown, `ready${n}-size`, 'na_letter_8.5x11in'));
  check(`${name}: media page keeps glossy in ${sources[n]}`, shows(shown, `ready${n}-type`, 'photographic-glossy'));
  if (borderless) check(`${name}: media page keeps borderless`, shows(shown, `ready${n}-borderless`, 'on'));
  const after = await server.attributes(name);
  const ready = after['media-col-ready'];
  const entry = ready.split('},{').find((e) => e.includes(`media-source=${sources[n]}`)) ?? '';
  check(`${name}: media-col-ready has Letter glossy in ${sources[n]}`,
    entry.includes('media-size-name=na_letter_8.5x11in') && entry.includes('media-type=photographic-glossy'),
    ready);
  for (const source of sources) {
    check(`${name}: media-col-ready still has ${source}`, ready.includes(`media-source=${source} `), ready);
  }
}

async function checkConfigForms(context, server, name) {
  const url = `${server.base}/${name}/config`;
  await checkUnchangedSave(context, server, url, name);
  const shown = await saveChanged(context, url, { location: 'Room 101', organization: 'Test Lab' });
  check(`${name}: config page keeps the location`, shows(shown, 'location', 'Room 101'));
  const after = await server.attributes(name);
  checkEqual(`${name}: printer-location`, after['printer-location'], 'Room 101');
  checkEqual(`${name}: printer-organization`, after['printer-organization'], 'Test Lab');
}

async function checkSystemConfig(context, server) {
  const url = `${server.base}/config`;
  await checkUnchangedSave(context, server, url, null);
  const shown = await saveChanged(context, url, { location: 'Building 7' });
  check('system config page keeps the location', shows(shown, 'location', 'Building 7'));
  const after = await server.attributes(null);
  checkEqual('system-location', after['system-location'], 'Building 7');
}

async function checkSupplies(context, server, name) {
  const page = await openPage(context, `${server.base}/${name}/supplies`);
  const bars = await page.$$('.bar');
  const rows = await page.$$eval('table.meter tbody tr', (trs) => trs.map((tr) => tr.textContent.trim()));
  await page.close();
  checkEqual(`${name}: supplies of unknown level draw no bar`, bars.length, 0);
  checkEqual(`${name}: each ink says its level is unknown`, rows,
    ['Cyan InkUnknown', 'Magenta InkUnknown', 'Yellow InkUnknown', 'Black InkUnknown']);
}

// The first page of the PWG Raster stream in a printer job: its size and
// how many of its pixels are dark and how many cyan.
function firstRasterPage(job) {
  const start = job.indexOf('RaS2');
  if (start < 0) return null;
  const h = start + 4;
  const width = job.readUInt32BE(h + 372);
  const height = job.readUInt32BE(h + 376);
  const bytesPerPixel = job.readUInt32BE(h + 388) / 8;
  let at = h + 1796;
  let dark = 0;
  let cyan = 0;
  const count = (px, times) => {
    const [r, g, b] = bytesPerPixel === 3 ? px : [px[0], px[0], px[0]];
    if (r < 64 && g < 64 && b < 64) dark += times;
    if (r < 100 && g > 150 && b > 150) cyan += times;
  };
  for (let y = 0; y < height;) {
    const lines = job[at++] + 1;
    for (let x = 0; x < width;) {
      const c = job[at++];
      if (c < 128) {
        count([...job.subarray(at, at + bytesPerPixel)], (c + 1) * lines);
        at += bytesPerPixel;
        x += c + 1;
      } else {
        for (let i = 0; i < 257 - c; i++, at += bytesPerPixel) count([...job.subarray(at, at + bytesPerPixel)], lines);
        x += 257 - c;
      }
    }
    y += lines;
  }
  return { width, height, dark, cyan };
}

// "Print Test Page" on the printer's page prints a real page through the
// usual PDF path: the job file holds a raster page of the default media's
// size with text and colour on it.
async function checkTestPage(context, server, name, outDir) {
  const page = await openPage(context, `${server.base}/${name}/`);
  await Promise.all([page.waitForNavigation({ timeout: kPageLimitMs }),
    page.click('input[type=submit][value="Print Test Page"]')]);
  const said = await banner(page);
  await page.close();
  check(`${name}: "Print Test Page" says it printed`, said === 'Test page printed.', `banner "${said}"`);
  let file = null;
  await waitFor('the test page job', kJobLimitMs, async () => {
    file = readdirSync(outDir).find((f) => f.endsWith('.prn'));
    return file !== undefined;
  });
  const job = readFileSync(join(outDir, file));
  const header = job.subarray(0, job.indexOf('RaS2')).toString('latin1');
  check(`${name}: the test page job is named "Test Page"`, header.includes('@PJL JOB NAME="Test Page"'), header);
  check(`${name}: the test page is on A4`, header.includes('@PJL SET PAPER=A4'), header);
  const raster = firstRasterPage(job);
  check(`${name}: the test page is A4 at 300 dpi`, raster?.width === 2480 && raster?.height === 3508,
    JSON.stringify(raster));
  check(`${name}: the test page has text and colour on it`, raster?.dark > 10000 && raster?.cyan > 10000,
    JSON.stringify(raster));
}

// The footer, the icons of the pages and of each printer, and the version
// in IPP are vxprinter's own.
async function checkBranding(context, server, name, iconsDir) {
  const page = await openPage(context, `${server.base}/${name}/`);
  const footer = (await page.textContent('.footer'))?.trim() ?? '';
  await page.close();
  check('the footer names vxprinter and its version', /^vxprinter \d+\.\d+\.\d+ /.test(footer), footer);
  const icons = { '/favicon.png': 'md', '/navicon.png': 'sm', [`/${name}/icon-sm.png`]: 'sm',
    [`/${name}/icon-md.png`]: 'md', [`/${name}/icon-lg.png`]: 'lg' };
  for (const [path, size] of Object.entries(icons)) {
    const response = await fetch(server.base + path, { signal: AbortSignal.timeout(kPageLimitMs) });
    const body = Buffer.from(await response.arrayBuffer());
    check(`${path} is vxprinter's ${size} icon`,
      body.equals(readFileSync(join(iconsDir, `vxprinter-${size}.png`))), `status ${response.status}`);
  }
  const attrs = await server.attributes(name);
  check(`${name}: printer-icons lists its three icons`,
    (attrs['printer-icons'] ?? '').split(',').length === 3, attrs['printer-icons']);
  check(`${name}: printer-firmware-name starts with vxprinter`,
    (attrs['printer-firmware-name'] ?? '').startsWith('vxprinter,'), attrs['printer-firmware-name']);
}

// "Identify Printer" on the printer's page: its icon flashes with the
// message beside it on every page that shows it, until the
// identification's 30 seconds are over.
async function checkIdentify(context, server, name) {
  const page = await openPage(context, `${server.base}/${name}/`);
  await Promise.all([page.waitForNavigation({ timeout: kPageLimitMs }),
    page.click('input[type=submit][value="Identify Printer"]')]);
  const said = await banner(page);
  await page.close();
  check(`${name}: "Identify Printer" says it identified the printer`, said === 'Printer identified.', said);
  const started = Date.now();
  for (const path of ['/', `/${name}/`]) {
    const shown = await openPage(context, server.base + path);
    const flashing = await shown.locator(`img.vx-identify[src^="/${name}/icon-"]`)
      .first().waitFor({ timeout: 10000 }).then(() => true, () => false);
    const message = await shown.$eval('.vx-identify-message', (e) => e.textContent).catch(() => '');
    const animation = await shown.$eval('img.vx-identify', (e) => getComputedStyle(e).animationName).catch(() => '');
    await shown.close();
    check(`${path} shows ${name} identifying itself`, flashing && animation === 'vx-identify'
      && message === 'Identifying: \u201cHello.\u201d', `${flashing} ${animation} "${message}"`);
  }
  let flashing = true;
  await waitFor('the identification to end', 60000 + kIdentifyMs, async () => {
    const again = await openPage(context, `${server.base}/${name}/`);
    await again.waitForLoadState('networkidle', { timeout: kPageLimitMs });
    flashing = (await again.$$eval('img.vx-identify', (l) => l.length)) > 0;
    await again.close();
    if (flashing) await sleep(2000);
    return !flashing;
  });
  const lasted = Date.now() - started;
  check(`${name}: the identification ends after its time`, !flashing && lasted >= kIdentifyMs - 5000,
    `${lasted} ms`);
}

async function checkPrinterForms(context, server, name) {
  await checkSupplies(context, server, name);
  await checkMediaForm(context, server, name);
  await checkDefaultsForm(context, server, name);
  await checkConfigForms(context, server, name);
}

async function main() {
  const opts = options();
  const server = new TestServer(opts);
  let browser = null;
  try {
    await server.start();
    const printers = ['office', 'small'];
    const officeOut = await server.addPrinter('office', 'vx100');
    await server.addPrinter('small', 'vx150');
    // As root chromium only starts without its sandbox; the browser only
    // opens this test's own server on the loopback address.
    const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
    browser = await chromium.launch({ executablePath: opts.chromium, args, timeout: kStartLimitMs });
    // A browser that sends a language, as every real one does.
    const context = await browser.newContext({ locale: 'en-US' });
    origin = server.base;
    await keepOnThisHost(context);
    await checkEveryPage(context, server, printers);
    await checkBranding(context, server, 'office', opts.icons);
    // With the model's own defaults (A4, colour), before the forms change them.
    await checkTestPage(context, server, 'office', officeOut);
    await checkPrinterForms(context, server, 'office');
    // The office printer identifies itself for half a minute: the other
    // printer's and the system's forms are checked meanwhile (they look at
    // their own attributes only).
    const identified = checkIdentify(context, server, 'office');
    await checkPrinterForms(context, server, 'small');
    await checkSystemConfig(context, server);
    await identified;
    await checkEveryPage(context, server, printers);
    check('the server still runs', server.running());
    const attrs = await server.attributes('office');
    check('the server still answers IPP', attrs['printer-name'] === 'office');
  } catch (e) {
    check('the test ran to its end', false, `${e.stack ?? e}\n--- server log ---\n${server.log()}`);
  } finally {
    if (browser) await browser.close().catch(() => {});
    await server.stop();
    if (failed === 0) rmSync(server.dir, { recursive: true, force: true });
    else console.log(`(server files kept in ${server.dir})`);
  }
  if (offSite.size > 0) console.log(`(requests to other sites, refused: ${[...offSite].join(', ')})`);
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main();
