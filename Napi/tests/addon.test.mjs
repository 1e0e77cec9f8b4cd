// The add-on loaded into real Node processes: against the image library stand-in, against a
// scripted library (canned results, a record of every call), and without a usable library.
// Each case runs in a fresh Node process with its own copy of the add-on, since the add-on binds
// the library beside it once, when Node loads it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const env = process.env;

// Runs `body` (JavaScript with `addon` in scope) in a Node process whose add-on sits beside
// `library` (copied as libqvImageSdk.so; none: no library). `files` are written into the folder
// the scripted library reads. Returns the printed result (`out(value)`), stdout and the calls.
function run(library, body, files = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "qv-addon-"));
  try {
    fs.copyFileSync(env.ADDON, path.join(dir, "qvImageSdk.node"));
    if (library) fs.copyFileSync(library, path.join(dir, "libqvImageSdk.so"));
    for (const [name, content] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), content);
    const script = `
      const addon = require(${JSON.stringify(path.join(dir, "qvImageSdk.node"))});
      const results = [];
      const out = (v) => results.push(v);
      const attempt = (f) => { try { return { value: f() }; } catch (e) { return { error: e.message, type: e.constructor.name }; } };
      ${body}
      process.stdout.write("\\nRESULT " + JSON.stringify(results) + "\\n");`;
    const r = spawnSync(process.execPath, ["-e", script], {
      env: { ...env, SCRIPTED_IMAGE_DIR: dir }, encoding: "utf8" });
    assert.equal(r.status, 0, r.stderr);
    const marker = r.stdout.lastIndexOf("\nRESULT ");
    const callsFile = path.join(dir, "calls.log");
    return {
      results: JSON.parse(r.stdout.slice(marker + 8)),
      stdout: r.stdout.slice(0, marker),
      calls: fs.existsSync(callsFile) ? fs.readFileSync(callsFile, "utf8").trim().split("\n") : [],
    };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}


const label = JSON.stringify({ width: 40, height: 30, items: [
  { type: "line", x: 0, y: 0, width: 40, height: 1, rotate: 0, lineType: 0, dashwidth: [0, 0] }] });
const job = JSON.stringify({ printerImageProcessingInfo: { width: 40, height: 30, printMultiple: 8, orientation: 0 } });

test("stand-in: texts, conversions, print data and previews", () => {
  const { results, stdout } = run(env.STANDIN, `
    out(addon.Hello()); out(addon.getVersion());
    out(addon.mmToPixel(10, 8)); out(addon.pixelToMm(80, 8)); out(addon.mmToInch(25.4)); out(addon.inchToMm(1));
    out(addon.getDisplayMultiple(40, 320));
    out(addon.generatePrintData(${JSON.stringify(label)}, ${JSON.stringify(job)}));
    out(addon.generatePrintData("{not json", ${JSON.stringify(job)}));
    out(addon.generateImagePreviewImage(${JSON.stringify(JSON.stringify({ type: "image", x: 1, y: 2, width: 4, height: 3, rotate: 0,
      imageData: "", imageProcessingType: 0, imageProcessingValue: 128 }))}, 8));
    out(addon.generateBarcodePreviewImage("{}", 8));
    out(addon.barcodeFormatCheck(20, "123456789012")); out(addon.qrcodeFormatCheck(1, "hello"));
    out(addon.isLogInfo(false) === undefined);
    out(addon.initImageProcessing("/tmp/none.ttf"));`);
  assert.equal(results[0], "hello harvex ADK");
  assert.equal(results[1], "Current version: qvImageSdk_2.0.10_beta1");
  assert.deepEqual(results.slice(2, 7), [80, 10, 1, 25.399999618530273, 8]);

  // The page: whole numbers, exactly width x height grey bytes, the page the printer library gets.
  const printData = results[7];
  assert.match(printData, /^\{"data":"[A-Za-z0-9+/=]*","width":\d+,"height":\d+,"errorCode":0\}$/);
  const page = JSON.parse(printData);
  assert.deepEqual([page.width, page.height], [320, 240]);
  assert.equal(Buffer.from(page.data, "base64").length, 320 * 240);
  const [w, h, bytes] = execFileSync(env.RENDER_PAGE, [label, job], { encoding: "utf8" }).trim().split(" ");
  assert.deepEqual([Number(w), Number(h), bytes], [page.width, page.height, page.data]);
  const failed = JSON.parse(results[8]);
  assert.deepEqual([failed.data, failed.width, failed.height, failed.errorCode !== 0], ["", 0, 0, true]);

  // Preview rows: floats with six decimals, efontSize second for the barcode.
  assert.match(results[9], /^\{"Base64":"[^"]*","width":-?\d+\.\d{6},"height":-?\d+\.\d{6},"x":-?\d+\.\d{6},"y":-?\d+\.\d{6},"errorCode":-?\d+\}$/);
  assert.match(results[10], /^\{"Base64":"[^"]*","efontSize":-?\d+\.\d{6},"width":/);
  assert.equal(typeof results[11], "number");
  assert.equal(typeof results[12], "number");
  assert.equal(results[13], true);
  assert.match(stdout, /^\/tmp\/none\.ttf$/m);
});

test("arguments: wrong or missing ones throw before any library call; extra ones are ignored", () => {
  const cases = [
    ["addon.mmToPixel(1)", "A number was expected"],
    ["addon.mmToPixel('1', 8)", "A number was expected"],
    ["addon.pixelToMm(2.5, 8)", "A 32-bit integer was expected"],
    ["addon.pixelToMm(2 ** 31, 8)", "A 32-bit integer was expected"],
    ["addon.barcodeFormatCheck(20, 12)", "A string was expected"],
    ["addon.generateTextPreviewImage('{}', 1)", "A number was expected"],
    ["addon.generatePrintPreviewImage('{}', 1, 8)", "A number was expected"],
    ["addon.isLogInfo(1)", "A boolean was expected"],
    ["addon.initImageProcessingDefault('a')", "A string was expected"],
  ];
  const { results, calls } = run(env.SCRIPTED_FULL,
    cases.map(([call]) => `out(attempt(() => ${call}));`).join("\n") + "\nout(addon.mmToPixel(1, 2, 3));");
  cases.forEach(([call, message], i) => {
    assert.equal(results[i].error, message, call);
  });
  assert.equal(results[cases.length], 42);
  assert.deepEqual(calls, ["mmToPixel 1 2"]);
});

test("scripted library: every text comes back exactly, out-values and codes in their keys", () => {
  const text = 'quote " backslash \\ newline \n tab \t bell \x07 中文 é';
  const { results, calls } = run(env.SCRIPTED_FULL, `
    out(addon.generatePrintPreviewImage("{}", 1.5, 8, 2));
    for (const f of ["generateTextPreviewImage", "generateTimePreviewImage", "generateSerialNumberPreviewImage",
                     "generateTablePreviewImage"]) out(addon[f]("{}", 2, 8));
    for (const f of ["generateQrCodePreviewImage", "generateLinePreviewImage", "generateGraphPreviewImage",
                     "generateImagePreviewImage"]) out(addon[f]("{}", 2));
    out(addon.generateBarcodePreviewImage("{}", 2));
    out(addon.generatePrintData("print", "job"));
    out(addon.pixelToMm(3, 8)); out(addon.barcodeFormatCheck(20, "中文")); out(addon.qrcodeFormatCheck(1, "x"));`,
    { text, status: "7" });
  const preview = JSON.parse(results[0]);
  assert.deepEqual(preview, { Base64: text, errorCode: 7 });
  for (const r of results.slice(1, 9)) {
    assert.deepEqual(JSON.parse(r), { Base64: text, width: 12.5, height: 7.25, x: 1.5, y: -2, errorCode: 7 });
    assert.match(r, /"width":12\.500000,"height":7\.250000,"x":1\.500000,"y":-2\.000000,/);
  }
  assert.deepEqual(JSON.parse(results[9]),
    { Base64: text, efontSize: 3.75, width: 12.5, height: 7.25, x: 1.5, y: -2, errorCode: 7 });
  // Six grey bytes with a 0 among them: all six, as Base64.
  assert.equal(results[10], '{"data":"/wBBIv8H","width":2,"height":3,"errorCode":7}');
  assert.equal(results[11], Math.fround(0.1));
  assert.deepEqual(results.slice(12), [-1, 0]);
  assert.ok(calls.includes("barcodeFormatCheck 20 中文"));
  assert.ok(calls.includes("generatePrintPreviewImage {} 1.5 8 2"));
  // Every returned text is given back to the library.
  assert.equal(calls.filter((c) => c === "freeImageData").length, 11);
});

test("initImageProcessingDefault decodes both paths, within 1023 bytes", () => {
  const long = "a".repeat(1020);
  const { results, stdout, calls } = run(env.SCRIPTED_FULL, `
    out(addon.initImageProcessingDefault("%E4%B8%AD.ttf", "100%"));
    out(addon.initImageProcessingDefault("%4", ${JSON.stringify(long + "%41%42%43")}));
    out(attempt(() => addon.initImageProcessingDefault(${JSON.stringify(long + "%41%42%43%44")}, "x")));`,
    { status: "3" });
  assert.deepEqual(results.slice(0, 2), [3, 3]);
  assert.equal(results[2].type, "RangeError");
  assert.match(stdout, /^decodeFont:中\.ttf\ndecodeDefault:100%$/m);
  const init = calls.filter((c) => c.startsWith("initImageProcessingDefault"));
  assert.deepEqual(init, ["initImageProcessingDefault 中.ttf|100%|No error!",
                          `initImageProcessingDefault \x04|${long}ABC|No error!`]);
});

test("no image library: the module loads, Hello and getVersion answer, the rest throw", () => {
  const { results, stdout } = run(null, `
    out(addon.Hello()); out(addon.getVersion());
    out(attempt(() => addon.mmToPixel(1, 2)));
    out(attempt(() => addon.generatePrintData("a", "b")));
    out(Object.keys(addon));`);
  assert.equal(stdout.trim(), "load qvImageSdk error!...");
  assert.deepEqual(results.slice(0, 2), ["hello harvex ADK", "Current version: qvImageSdk_2.0.10_beta1"]);
  assert.equal(results[2].error, "mmToPixel: the image library function is not loaded");
  assert.equal(results[3].error, "generatePrintData: the image library function is not loaded");
  assert.equal(results[4].length, 23);
  assert.equal(results[4][0], "Hello");
  assert.equal(results[4][22], "getVersion");
});

test("a missing name: its line, the names bound before it work, those after it throw", () => {
  const lacking = run(env.SCRIPTED_NO_LINE, `
    out(addon.generateQrCodePreviewImage("{}", 1));
    out(attempt(() => addon.generateLinePreviewImage("{}", 1)));
    out(attempt(() => addon.generateGraphPreviewImage("{}", 1)));
    out(attempt(() => addon.mmToPixel(1, 2)));`);
  assert.equal(lacking.stdout.trim(), "get generateLinePreviewImage API error!");
  assert.equal(typeof lacking.results[0], "string");
  assert.match(lacking.results[1].error, /^generateLinePreviewImage: /);
  assert.match(lacking.results[2].error, /^generateGraphPreviewImage: /);
  assert.match(lacking.results[3].error, /^mmToPixel: /);

  // imageConvertToBitmapFile stops the binding without a word.
  const quiet = run(env.SCRIPTED_NO_BITMAP, `
    out(attempt(() => addon.generatePrintPreviewImage("{}", 1, 8, 0)));
    out(addon.Hello());`);
  assert.equal(quiet.stdout.trim(), "");
  assert.match(quiet.results[0].error, /^generatePrintPreviewImage: /);
});
