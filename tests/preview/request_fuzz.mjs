// A few thousand random and truncated requests to the preview's server while it renders,
// with clients that connect and send nothing or a byte now and then: each request gets an
// error status or a closed connection, never a crash or a hang, and the page is served
// to the right request at once, during and after them.
//
// node request_fuzz.mjs ZORVEX SCENES_DIR
import { spawn } from "node:child_process";
import net from "node:net";
import path from "node:path";
import assert from "node:assert/strict";

const [zorvex, scenes] = process.argv.slice(2).map((a) => path.resolve(a));
const REQUESTS = 3000, AT_ONCE = 40, SLOW_CLIENTS = 60;
// How long the page may take while slow clients hold their connections (generous for a
// loaded machine; a server whose threads they hold never answers).
const PAGE_WAIT_MS = 5000;

// A fixed-seed generator, so that a failure can be repeated.
let seed = 20;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
const pick = (list) => list[Math.floor(random() * list.length)];

function fuzzRequest(url) {
  const { host, port, pathname, search } = new URL(url);
  const good = `GET ${pathname}${search} HTTP/1.1\r\nHost: ${host}:${port}\r\n\r\n`;
  const kind = Math.floor(random() * 6);
  if (kind === 0) return Buffer.from(good.slice(0, Math.floor(random() * good.length)));  // truncated
  if (kind === 1) return Buffer.from(Array.from({ length: Math.floor(random() * 600) }, () => Math.floor(random() * 256)));
  if (kind === 2) return Buffer.from(`${pick(["GET", "POST", "PUT", "DELETE", "G\0T", "HEAD"])} /${"x".repeat(Math.floor(random() * 20000))} HTTP/1.1\r\n\r\n`);
  if (kind === 3) return Buffer.from(`GET / HTTP/1.1\r\n${"X-A: b\r\n".repeat(Math.floor(random() * 3000))}\r\n`);
  if (kind === 4) return Buffer.from(`POST /?k=1 HTTP/1.1\r\nContent-Length: ${pick(["99999999999", "-1", "abc", "5"])}\r\n\r\nabc`);
  const bytes = Buffer.from(good);
  for (let i = 0; i < 3; i++) bytes[Math.floor(random() * bytes.length)] = Math.floor(random() * 256);
  return bytes;
}

// Sends the bytes and answers the status of the reply ("closed" when there was none).
function send(url, bytes) {
  const { hostname, port } = new URL(url);
  return new Promise((resolve, reject) => {
    const socket = net.connect(Number(port), hostname);
    let reply = "";
    const timer = setTimeout(() => reject(new Error("no answer in 10 s to " + JSON.stringify(bytes.toString("latin1").slice(0, 80)))), 10000);
    socket.on("data", (d) => (reply += d.toString("latin1")));
    socket.on("error", () => {});
    socket.on("close", () => {
      clearTimeout(timer);
      resolve(/^HTTP\/1\.1 (\d{3})/.exec(reply)?.[1] || "closed");
    });
    socket.end(bytes);
  });
}

// Clients that never finish a request: half send nothing, half send a header a second.
function holdSlowClients(url) {
  const { hostname, port } = new URL(url);
  return Array.from({ length: SLOW_CLIENTS }, (_, i) => {
    const socket = net.connect(Number(port), hostname);
    socket.on("error", () => {});
    if (i % 2) {
      socket.write("GET / HTTP/1.1\r\n");
      const drip = setInterval(() => socket.write("X-Slow: 1\r\n"), 1000);
      socket.on("close", () => clearInterval(drip));
    }
    return socket;
  });
}

async function pageServed(url, when) {
  const started = Date.now();
  const page = await fetch(url, { signal: AbortSignal.timeout(PAGE_WAIT_MS) }).catch((error) => {
    throw new Error(`the page is not served ${when}: ${error.message}\n${stderr.slice(-3000)}`);
  });
  assert.equal(page.status, 200);
  assert.match(await page.text(), /<title>Zorvex preview<\/title>/);
  return Date.now() - started;
}

// One thread and a large picture: the render lasts far longer than the requests (it is
// stopped at the end), so every request meets a server that is serving a render.
const run = spawn(zorvex, ["+I" + path.join(scenes, "demo.zorv"), "+L" + scenes, "-F", "+W3000", "+H2250", "+A0.0", "+MT1", "+D", "-V"]);
let stderr = "";
run.stderr.on("data", (d) => (stderr += d));
const ended = new Promise((resolve) => run.on("close", (code, signal) => resolve(signal || code)));
let url;
for (let i = 0; i < 400 && !url; i++) {
  url = /Preview: (http:\/\/\S+)/.exec(stderr)?.[1];
  await new Promise((r) => setTimeout(r, 25));
}
assert.ok(url, "no Preview line");

const slowClients = holdSlowClients(url);
await new Promise((r) => setTimeout(r, 500));
const whileHeld = await pageServed(url, "while slow clients hold connections");

const statuses = {};
for (let done = 0; done < REQUESTS; done += AT_ONCE) {
  const replies = await Promise.all(Array.from({ length: AT_ONCE }, () => send(url, fuzzRequest(url))));
  for (const status of replies) {
    assert.ok(status === "closed" || status >= "400" || status === "200", "unexpected status " + status);
    statuses[status] = (statuses[status] || 0) + 1;
  }
}
const afterFuzz = await pageServed(url, "after the requests");
const stillRendering = await Promise.race([ended.then(() => false), new Promise((r) => setTimeout(() => r(true), 50))]);
assert.ok(stillRendering, "the render ended before the requests did: " + stderr.slice(-400));
for (const socket of slowClients) socket.destroy();
run.kill("SIGINT");
assert.equal(await ended, 2, "zorvex did not stop cleanly: " + stderr.slice(-400));
console.log(`replies: ${JSON.stringify(statuses)}; the page in ${whileHeld} ms with ${SLOW_CLIENTS} slow clients, in ${afterFuzz} ms after the requests`);
