// With +D the run writes the same file, prints the same report and ends with the same
// status as without it, on one thread and on eight, for a scene that renders and for one
// that fails; on the error stream +D only adds its URL and its hint.
//
// node identity_test.mjs ZORVEX SCENES_DIR
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, copyFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import assert from "node:assert/strict";

const [zorvex, scenes] = process.argv.slice(2).map((a) => path.resolve(a));
const work = mkdtempSync(path.join(tmpdir(), "zorvex-identity-"));
copyFileSync(path.join(scenes, "demo.zorv"), path.join(work, "demo.zorv"));
writeFileSync(path.join(work, "bad.zorv"), "sphere { <0,0,0> 1\n  pigment { color red 1 }\n  bogus\n}\n");

function run(args) {
  return new Promise((resolve) => {
    const child = spawn(zorvex, args, { cwd: work });
    let stdout = "", stderr = "";
    child.stdout.on("data", (d) => (stdout += d.toString("latin1")));
    child.stderr.on("data", (d) => (stderr += d.toString("latin1")));
    child.on("close", (status, signal) => resolve({ status: signal || status, stdout, stderr }));
  });
}

// What may differ: the echo of +D, the output file's name and the timing (whose lines
// are there only when the clock passed a second); on the error stream the URL and the hint.
const untimed = (text) => text.replace(/[^\n]*\n[^\n]*Rendering Time[^\n]*\n/, "");
const report = (text, file) => untimed(text).replace("+d03 ", "").replace(file, "OUT");
const messages = (text) =>
  text.replace(/Preview: http:\/\/\S+\n/, "").replace("Rendering (use the -v switch to see rendering progress)...\n\r", "");

const cases = [];
for (const threads of [1, 8])
  for (const [scene, status] of [["demo.zorv", 0], ["bad.zorv", 1]]) cases.push({ threads, scene, status });

for (const { threads, scene, status } of cases) {
  const name = `${scene} on ${threads} thread(s)`;
  const options = ["+I" + scene, "+L" + scenes, "+W160", "+H120", "+A0.02", "+R3", "+MT" + threads, "-V"];
  const plain = await run([...options, "+Oplain.tga"]);
  const shown = await run([...options, "+Oshown.tga", "+D"]);
  assert.equal(plain.status, status, name + ": " + plain.stderr.slice(-400));
  assert.equal(shown.status, status, name + " with +D: " + shown.stderr.slice(-400));
  assert.match(shown.stderr, /Preview: http:\/\/127\.0\.0\.1:\d+\/\?k=[0-9a-f]{32}\n/, name);
  assert.equal(report(shown.stdout, "shown.tga"), report(plain.stdout, "plain.tga"), name + ": the report");
  assert.equal(messages(shown.stderr), plain.stderr, name + ": the error stream");
  if (status === 0)
    assert.ok(readFileSync(path.join(work, "shown.tga")).equals(readFileSync(path.join(work, "plain.tga"))), name + ": the file");
  console.log("ok: " + name);
}
rmSync(work, { recursive: true, force: true });
