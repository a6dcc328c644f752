// Readability.js with jsdom over every page of a folder, in one process:
// writes {"ID": {"articleBody": TEXT}} to standard output.
// Usage: node readability_js.mjs PAGES_DIR (node_modules on NODE_PATH's parent).
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";

const require = createRequire(path.join(process.env.PEER_MODULES, "x.js"));
const { JSDOM, VirtualConsole } = require("jsdom");
const { Readability } = require("@mozilla/readability");

const dir = process.argv[2];
const out = {};
for (const name of fs.readdirSync(dir).sort()) {
    if (!name.endsWith(".html")) continue;
    const id = name.slice(0, -".html".length);
    const html = fs.readFileSync(path.join(dir, name), "utf8");
    let text = "";
    try {
        const dom = new JSDOM(html, { virtualConsole: new VirtualConsole() });
        const article = new Readability(dom.window.document).parse();
        text = article && article.textContent ? article.textContent : "";
        dom.window.close();
    } catch (e) {
        text = "";
    }
    out[id] = { articleBody: text };
}
process.stdout.write(JSON.stringify(out));
