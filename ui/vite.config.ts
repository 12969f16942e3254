import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

// The program serves exactly three files: /index.html, one script and one
// style sheet, under fixed names (the shell's table and the script's hash in
// the content-security policy are built from them).
export const SCRIPT_FILE = "assets/index-DXk4wt30.js";
export const STYLE_FILE = "assets/index-CquOB-BB.css";

// The build trees pass a folder of their own; by default ui/dist.
const outDir = process.env.KAVELO_UI_OUT_DIR || "dist";

export default defineConfig({
  plugins: [react()],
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
  },
});
