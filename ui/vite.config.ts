import { readFileSync } from "node:fs";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

// The program serves exactly three files: /index.html, one script and one
// style sheet, under fixed names (the shell's table and the script's hash in
// the content-security policy are built from them).
export const SCRIPT_FILE = "assets/index-DXk4wt30.js";
export const STYLE_FILE = "assets/index-CquOB-BB.css";

// The address-suggestion service is a build setting of the application
// configuration; the page receives its base address as a constant.
function addressSuggestionBase(): string {
  const config = JSON.parse(readFileSync(new URL("../config/app.json", import.meta.url), "utf8"));
  const base = config?.security?.addressSuggestionBase;
  if (typeof base !== "string" || !/^https?:\/\/[^/]/.test(base)) {
    throw new Error("config/app.json: security.addressSuggestionBase must be an http(s) address");
  }
  return base.replace(/\/+$/, "");
}

// The build trees pass a folder of their own; by default ui/dist.
const outDir = process.env.KAVELO_UI_OUT_DIR || "dist";

export default defineConfig({
  plugins: [react()],
  define: {
    __ADDRESS_SUGGESTION_BASE__: JSON.stringify(addressSuggestionBase()),
  },
  base: "/",
  publicDir: false,
  build: {
    outDir,
    emptyOutDir: true,
    target: "es2021",
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    modulePreload: false,
    sourcemap: false,
    reportCompressedSize: false,
    rollupOptions: {
      output: {
        inlineDynamicImports: true,
        entryFileNames: SCRIPT_FILE,
        chunkFileNames: SCRIPT_FILE,
        assetFileNames: STYLE_FILE,
      },
    },
  },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["./src/test-setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    css: false,
    // Room for the longer waits of test-setup.ts on a busy machine.
    testTimeout: 20000,
  },
});
