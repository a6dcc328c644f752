// Renders pages in Chromium, headless, with JavaScript off and every
// request but a local file refused, and writes the text the browser shows
// (document.body.innerText) of each.
//
//   node bench/browser_text.mjs PLAYWRIGHT_DIR CHROMIUM LIST OUT
//
// PLAYWRIGHT_DIR holds node_modules/playwright-core; LIST has one line per
// page: its number, a TAB, its path; OUT/NUMBER.txt receives its text.
import { createRequire } from "node:module";
import { readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [playwrightDir, chromium, list, out] = process.argv.slice(2);
const require = createRequire(join(resolve(playwrightDir), "package.json"));
const { chromium: launcher } = require("playwright-core");

// Chromium's sandbox needs user namespaces, which root in a container
// seldom has; for other users it stays on.
const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
const browser = await launcher.launch({ executablePath: chromium, headless: true, args });
const context = await browser.newContext({ javaScriptEnabled: false, offline: true });
await context.route("**/*", (route) =>
  route.request().url().startsWith("file:") ? route.continue() : route.abort());
const page = await context.newPage();
for (const line of readFileSync(list, "utf8").split("\n")) {
  if (!line) continue;
  const [number, path] = line.split("\t");
  let text = "";
  try {
    await page.goto(pathToFileURL(resolve(path)).href, { waitUntil: "load", timeout: 60000 });
    text = await page.evaluate(() => (document.body ? document.body.innerText : ""));
  } catch (error) {
    console.error(`browser_text: ${path}: ${error.message.split("\n")[0]}`);
  }
  writeFileSync(join(out, `${number}.txt`), text);
}
await browser.close();
