// The live preview (+D) in a real headless Chromium, driven by playwright-core.
//
// node browser_test.mjs ZORVEX SCENES_DIR WIDTH HEIGHT SCREENSHOT
// Exits 77 (skipped, with the reason in one line) when chromium or playwright-core is
// missing; 0 when every case passed; 1 with the failing case otherwise.
import { spawn, execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import { mkdtempSync, readFileSync, rmSync, copyFileSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import assert from "node:assert/strict";

const [zorvex, scenes, width, height, screenshot] = process.argv.slice(2).map((a, i) => (i < 2 ? path.resolve(a) : a));
const here = path.dirname(new URL(import.meta.url).pathname);

function skip(reason) {
  console.log("skipped: " + reason);
  process.exit(77);
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-headless-shell", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", "command -v " + name], { encoding: "utf8" }).trim();
    } catch {}
  }
  return "";
}

let chromium;
try {
  chromium = createRequire(path.join(here, "package.json"))("playwright-core").chromium;
} catch {
  skip("playwright-core is not installed (npm install in tests/preview)");
}
const browserPath = findChromium();
if (!browserPath) skip("no chromium on PATH (Debian's chromium)");

const work = mkdtempSync(path.join(tmpdir(), "zorvex-preview-"));
copyFileSync(path.join(scenes, "demo.zorv"), path.join(work, "demo.zorv"));
writeFileSync(path.join(work, "bad.zorv"), "sphere { <0,0,0> 1\n  pigment { color red 1 }\n  bogus\n}\n");
// The demo reads no picture or include file, so it needs no +L: the options line the page
// shows (and the README's screenshot of it) names no directory of this machine.
const renderOptions = ["+Idemo.zorv", "+W" + width, "+H" + height, "+A0.02", "+R4", "+MT8", "-V"];

// Starts zorvex in the scratch directory; answers the child and a promise of its end.
function start(args, viaTerminal = false) {
  const child = viaTerminal
    ? spawn("script", ["-qfec", [zorvex, ...args].map((a) => "'" + a + "'").join(" "), "/dev/null"], { cwd: work })
    : spawn(zorvex, args, { cwd: work });
  const run = { child, stdout: "", stderr: "" };
  child.stdout.on("data", (d) => (run.stdout += d));
  child.stderr.on("data", (d) => (run.stderr += d));
  run.ended = new Promise((resolve) => child.on("close", (code) => resolve(code)));
  return run;
}

async function previewUrl(run) {
  for (let i = 0; i < 400; i++) {
    const found = /Preview: (http:\/\/\S+)/.exec(run.stdout + run.stderr);
    if (found) return found[1];
    await new Promise((r) => setTimeout(r, 25));
  }
  throw new Error("no Preview line: " + run.stderr);
}

// The report without its timing lines, which differ from run to run (and are there only
// when the clock passed a second).
const untimed = (text) => text.replace(/[^\n]*\n[^\n]*Rendering Time[^\n]*\n/, "");

// RGB bytes of an uncompressed 24-bit Targa, rows from the top.
function targaPixels(file) {
  const bytes = readFileSync(file);
  const w = bytes.readUInt16LE(12), h = bytes.readUInt16LE(14);
  const rgb = Buffer.alloc(w * h * 3);
  for (let i = 0; i < w * h; i++) {
    rgb[3 * i] = bytes[18 + 3 * i + 2];
    rgb[3 * i + 1] = bytes[18 + 3 * i + 1];
    rgb[3 * i + 2] = bytes[18 + 3 * i];
  }
  return rgb;
}

async function canvasPixels(page) {
  const rgba = await page.evaluate(() => {
    const c = document.getElementById("picture");
    return Array.from(c.getContext("2d").getImageData(0, 0, c.width, c.height).data);
  });
  const rgb = Buffer.alloc((rgba.length / 4) * 3);
  for (let i = 0; i < rgba.length / 4; i++) for (let k = 0; k < 3; k++) rgb[3 * i + k] = rgba[4 * i + k];
  return rgb;
}

const stateOf = (page) => page.evaluate(() => ({ ...window.zorvexPreview }));
async function waitFor(page, test, what, ms = 60000) {
  const until = Date.now() + ms;
  for (;;) {
    const state = await stateOf(page);
    if (test(state)) return state;
    if (Date.now() > until) throw new Error("timed out waiting for " + what + ": " + JSON.stringify(state));
    await new Promise((r) => setTimeout(r, 20));
  }
}

async function request(url, options = {}) {
  const response = await fetch(url, options);
  return { status: response.status, body: (await response.arrayBuffer()).byteLength };
}

const cases = [];
const check = (name, body) => cases.push([name, body]);
let browser;

check("the written file, report and status with +D equal those without", async () => {
  const plain = start([...renderOptions, "+Oplain.tga"]);
  assert.equal(await plain.ended, 0);
  const shown = start([...renderOptions, "+Oshown.tga", "+D"]);
  await previewUrl(shown);
  assert.equal(await shown.ended, 0);
  assert.ok(readFileSync(path.join(work, "plain.tga")).equals(readFileSync(path.join(work, "shown.tga"))));
  const again = start([...renderOptions, "+Oshown.tga", "-D"]);
  assert.equal(await again.ended, 0);
  assert.equal(untimed(shown.stdout).replace("+d03 ", ""), untimed(again.stdout));
});

check("rows appear before the end; reload and a second page get the same pixels as the Targa", async () => {
  const run = start([...renderOptions, "+Owatched.tga", "+D"]);
  const url = await previewUrl(run);
  const base = url.slice(0, url.indexOf("?"));
  const token = url.slice(url.indexOf("k=") + 2);

  // Nobody else gets in.
  assert.deepEqual(await request(base), { status: 403, body: 0 });
  assert.deepEqual(await request(base + "?k=" + "0".repeat(32)), { status: 403, body: 0 });
  assert.deepEqual(await request(base + "events?k=" + token.replace(/./, (c) => (c === "a" ? "b" : "a"))), { status: 403, body: 0 });
  assert.equal((await request(url, { method: "POST", body: "x" })).status, 405);
  assert.equal((await request(base + "nothing?k=" + token)).status, 404);

  const first = await browser.newPage();
  await first.goto(url);
  const early = await waitFor(first, (s) => s.state === "rendering" && s.done > 0, "the first rows");
  const later = await waitFor(first, (s) => s.done > early.done, "the progress bar to advance");
  assert.ok(later.state === "rendering" || later.state === "finished");
  assert.notEqual(await first.locator("#figures").textContent(), "");

  // Reload mid-render: the rows so far come at once, then the rest.
  const before = (await stateOf(first)).done;
  assert.ok(before < (await stateOf(first)).rows, "the render ended before the reload");
  await first.reload();
  const again = await waitFor(first, (s) => s.done >= before, "the rows so far after the reload", 3000);
  assert.ok(again.done >= before);
  const second = await browser.newPage();
  await second.goto(url);

  await waitFor(first, (s) => s.state === "finished", "the end on the first page");
  await waitFor(second, (s) => s.state === "finished", "the end on the second page");
  assert.equal(await run.ended, 0);
  const written = targaPixels(path.join(work, "watched.tga"));
  assert.ok((await canvasPixels(first)).equals(written), "the first page's canvas differs from the Targa");
  assert.ok((await canvasPixels(second)).equals(written), "the second page's canvas differs from the Targa");
  assert.match(await first.locator("#report").textContent(), /╔═+╗\n║  Zorvex Raytracer/);
  assert.equal(await first.locator("#download a").getAttribute("href"), "picture.png?k=" + token);
  if (screenshot) await first.screenshot({ path: screenshot, fullPage: true });
  await first.close();
  await second.close();
});

check("a failed scene shows its message in the page; +P keeps it served until a key", async () => {
  const run = start(["+Ibad.zorv", "+D", "+P", "-V"], true);
  const url = await previewUrl(run);
  const page = await browser.newPage();
  await page.goto(url);
  await waitFor(page, (s) => s.state === "failed", "the failure");
  const messages = await page.locator("#messages").textContent();
  assert.match(messages, /Error in file bad\.zorv line 3\nNo matching \} in sphere, undeclared identifier 'bogus' found instead\./);
  assert.equal(await page.locator("#scene").textContent(), "bad.zorv");
  run.child.stdin.write("x");
  assert.equal(await run.ended, 1);
  await page.close();
});

check("the page's download link gives the finished picture as a PNG equal to the Targa (+P keeps it served)", async () => {
  const run = start(["+Idemo.zorv", "+W160", "+H120", "+A0.02", "+MT8", "-V", "+Odownload.tga", "+D", "+P"], true);
  const url = await previewUrl(run);
  const page = await browser.newPage();
  await page.goto(url);
  await waitFor(page, (s) => s.state === "finished", "the end");
  const href = await page.locator("#download a").getAttribute("href");
  const response = await fetch(new URL(href, url));
  assert.equal(response.status, 200);
  assert.equal(response.headers.get("content-type"), "image/png");
  assert.match(response.headers.get("content-disposition"), /^attachment; filename="zorvex\.png"$/);
  // The browser decodes the PNG it downloads, as a user's viewer would.
  const png = await page.evaluate(async (link) => {
    const bitmap = await createImageBitmap(await (await fetch(link)).blob(), { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("2d");
    context.drawImage(bitmap, 0, 0);
    return { width: bitmap.width, height: bitmap.height, rgba: Array.from(context.getImageData(0, 0, bitmap.width, bitmap.height).data) };
  }, href);
  assert.deepEqual([png.width, png.height], [160, 120]);
  const rgb = Buffer.from(png.rgba.filter((_, i) => i % 4 !== 3));
  assert.ok(rgb.equals(targaPixels(path.join(work, "download.tga"))), "the downloaded PNG differs from the Targa");
  run.child.stdin.write("x");
  assert.equal(await run.ended, 0);
  await page.close();
});

check("a render stopped by SIGINT says so, and +C continues the file to the uninterrupted bytes", async () => {
  const run = start([...renderOptions, "+Ostopped.tga", "+D"]);
  const url = await previewUrl(run);
  const page = await browser.newPage();
  await page.goto(url);
  await waitFor(page, (s) => s.state === "rendering" && s.done > 0, "the first rows");
  run.child.kill("SIGINT");
  const stopped = await waitFor(page, (s) => s.state === "stopped", "the stop");
  assert.ok(stopped.done < stopped.rows);
  assert.match(await page.locator("#notice").textContent(), /stopped after \d+ of \d+ rows/);
  assert.equal(await run.ended, 2);
  const rest = start([...renderOptions, "+Ostopped.tga", "+C"]);
  assert.equal(await rest.ended, 0);
  assert.ok(readFileSync(path.join(work, "stopped.tga")).equals(readFileSync(path.join(work, "plain.tga"))));
  await page.close();
});

let failed = 0;
try {
  browser = await chromium.launch({
    executablePath: browserPath,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
} catch (error) {
  skip("chromium does not start here: " + String(error.message).split("\n")[0]);
}
for (const [name, body] of cases) {
  try {
    await body();
    console.log("ok: " + name);
  } catch (error) {
    failed++;
    console.log("FAILED: " + name + "\n" + (error.stack || error));
  }
}
await browser.close();
if (!failed) rmSync(work, { recursive: true, force: true });
else console.log("scratch directory kept: " + work);
process.exit(failed ? 1 : 0);
