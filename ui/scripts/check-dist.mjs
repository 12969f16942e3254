// Fails the build unless dist holds exactly the three files that the program
// serves, and the host document loads the script and style sheet by their
// fixed names without any inline script.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const ui = fileURLToPath(new URL("..", import.meta.url));
const dist = resolve(ui, process.env.KAVELO_UI_OUT_DIR || "dist");
const expected = ["assets/index-CquOB-BB.css", "assets/index-DXk4wt30.js", "index.html"];

function walk(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? walk(path) : [relative(dist, path)];
  });
}

const found = walk(dist).sort();
const problems = [];
if (JSON.stringify(found) !== JSON.stringify(expected)) {
  problems.push(`dist holds ${found.join(", ")} instead of ${expected.join(", ")}`);
}
const html = readFileSync(join(dist, "index.html"), "utf8");
const scripts = [...html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/g)];
if (scripts.length !== 1 || !/src="\/assets\/index-DXk4wt30\.js"/.test(scripts[0][1]) || scripts[0][2].trim() !== "") {
  problems.push("index.html must load exactly one script, /assets/index-DXk4wt30.js, and hold no inline script");
}
if (!/<link rel="stylesheet"[^>]*href="\/assets\/index-CquOB-BB\.css"/.test(html)) {
  problems.push("index.html must load /assets/index-CquOB-BB.css");
}
if (/<style\b|\sstyle="/.test(html)) problems.push("index.html must hold no inline style");
if (problems.length > 0) {
  console.error("check-dist: " + problems.join("; "));
  process.exit(1);
}
