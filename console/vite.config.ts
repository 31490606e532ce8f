/// <reference types="vitest/config" />
import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";

// Font subsets small enough to travel inside the style sheet as data URLs: Geist Mono
// Cyrillic-extended, Vietnamese and symbols. Everything else stays a file so the page
// loads only the faces it needs. Only WOFF2 is shipped: the web view reads it.
const INLINE_FONT = /^geist-mono-(cyrillic-ext|vietnamese|symbols2)-\d+-normal\.woff2$/;

// The faces the first paint draws with (the frame's text and the status line): asked for
// with the page instead of after the first layout, so the first paint has its fonts.
const FIRST_PAINT_FONT = /^assets\/geist-(sans|mono)-latin-(400|500|600)-normal-[\w-]+\.woff2$/;

export function preloadFirstPaintFonts(): Plugin {
  return {
    name: "pelkrow-preload-first-paint-fonts",
    transformIndexHtml: {
      order: "post",
      handler(_html, ctx) {
        if (!ctx.bundle) return [];
        return Object.keys(ctx.bundle)
          .filter((name) => FIRST_PAINT_FONT.test(name))
          .sort()
          .map((name) => ({
            tag: "link",
            attrs: { rel: "preload", href: `/${name}`, as: "font", type: "font/woff2", crossorigin: "" },
            injectTo: "head" as const,
          }));
      },
    },
  };
}

export function inlineAsset(filePath: string): boolean | undefined {
  const name = filePath.split(/[\\/]/).pop() ?? "";
  if (/\.woff2?$/.test(name)) return INLINE_FONT.test(name);
  return undefined;
}

export default defineConfig({
  plugins: [react(), preloadFirstPaintFonts()],
  build: {
    // The shell embeds this folder into its executable (bundle/).
    outDir: "../dist",
    emptyOutDir: true,
    // The page's entry script and style sheet hold what the first paint needs; React is a
    // chunk of its own, preloaded by the page (<link rel="modulepreload">, no inline
    // script: the page's policy allows scripts from 'self' only). zod and the records come
    // after the first paint, with the client's route table (src/api/checks.ts). Each screen
    // group is a chunk fetched on first use, with the screens' half of the style sheet.
    cssCodeSplit: true,
    modulePreload: { polyfill: false },
    assetsInlineLimit: inlineAsset,
    rolldownOptions: {
      output: {
        codeSplitting: {
          groups: [
            { name: "react", test: /node_modules[\\/](react|react-dom|scheduler)[\\/]/ },
            { name: "zod", test: /node_modules[\\/]zod[\\/]/ },
          ],
        },
      },
    },
  },
  test: {
    environment: "node",
    // Two projects with their own ceilings. Pure unit tests keep a short one, so a hang
    // shows quickly, yet one a loaded two-core machine does not reach (the longest case,
    // 20,001 highlighted lines, takes 15 s there). The `*.browser.test.*` files start
    // headless Chromium and a page server, whose start alone can take seconds under
    // load: they get the end-to-end suites' ceiling.
    projects: [
      {
        extends: true,
        test: {
          name: "unit",
          include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
          exclude: ["src/**/*.browser.test.*", "e2e/**", "node_modules/**"],
          testTimeout: 30_000,
        },
      },
      {
        extends: true,
        test: {
          name: "browser",
          include: ["src/**/*.browser.test.ts", "src/**/*.browser.test.tsx"],
          testTimeout: 60_000,
          hookTimeout: 60_000,
          expect: { poll: { timeout: 10_000 } },
        },
      },
    ],
  },
});
