/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// Font subsets small enough to travel inside the style sheet as data URLs: Geist Mono
// Cyrillic-extended (both forms) and the WOFF2 form of the Vietnamese and symbols subsets.
// Everything else stays a file so the page loads only the faces it needs.
const INLINE_FONT = /^geist-mono-(cyrillic-ext-\d+-normal\.woff2?|(vietnamese|symbols2)-\d+-normal\.woff2)$/;

export function inlineAsset(filePath: string): boolean | undefined {
  const name = filePath.split(/[\\/]/).pop() ?? "";
  if (/\.woff2?$/.test(name)) return INLINE_FONT.test(name);
  return undefined;
}

export default defineConfig({
  plugins: [react()],
  build: {
    // The shell embeds this folder into its executable (bundle/).
    outDir: "../dist",
    emptyOutDir: true,
    // One style sheet; the page's entry script, with each screen group in a chunk of its
    // own fetched on first use (the page's policy allows scripts from 'self' only).
    cssCodeSplit: false,
    modulePreload: false,
    assetsInlineLimit: inlineAsset,
    rolldownOptions: {
      output: {
        // The one style sheet is named after the page's entry, like the script.
        assetFileNames: (info) =>
          info.names.some((n) => n.endsWith(".css"))
            ? "assets/index-[hash][extname]"
            : "assets/[name]-[hash][extname]",
      },
    },
  },
  test: {
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    exclude: ["e2e/**", "node_modules/**"],
    environment: "node",
  },
});
