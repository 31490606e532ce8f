// The theme provider in a real browser: root attributes, following the system's scheme
// live, and the stored preferences.
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { type Browser, type Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { bundlePage } from "./testing/browser-page";
import { CHROMIUM, launchChromium } from "./testing/chromium";

describe.skipIf(!existsSync(CHROMIUM))("ThemeProvider in the browser", () => {
  let browser: Browser;
  let page: Page;
  let script: string;
  const pageErrors: string[] = [];

  beforeAll(async () => {
    script = (await bundlePage(fileURLToPath(new URL("./testing/provider-page.tsx", import.meta.url)))).script;
    browser = await launchChromium();
  });

  afterAll(async () => {
    await browser?.close();
  });

  afterEach(() => {
    expect(pageErrors.splice(0)).toEqual([]);
  });

  // A fresh origin-bound page per case, with local storage seeded before the script runs.
  async function open(storage: Record<string, string>, scheme: "light" | "dark") {
    page = await browser.newPage();
    page.on("pageerror", (e) => pageErrors.push(e.message));
    await page.emulateMedia({ colorScheme: scheme });
    await page.route("http://look.test/", (route) =>
      route.fulfill({ contentType: "text/html", body: '<!doctype html><div id="root"></div>' }),
    );
    await page.goto("http://look.test/");
    await page.evaluate((s) => {
      localStorage.clear();
      for (const [k, v] of Object.entries(s)) localStorage.setItem(k, v);
    }, storage);
    await page.addScriptTag({ content: script });
  }

  const rootAttrs = () =>
    page.evaluate(() =>
      Object.fromEntries(
        ["data-theme", "data-appearance", "data-accent", "data-motion", "data-mascot"].map((n) => [
          n,
          document.documentElement.getAttribute(n),
        ]),
      ),
    );
  const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem("pelkrow.appearance") ?? "null"));

  it("sets the root attributes from stored preferences and writes the token sheet once", async () => {
    await open({ "pelkrow.appearance": JSON.stringify({ dark: "ember", accent: "green", reduceMotion: true, mascot: false }) }, "light");
    expect(await rootAttrs()).toEqual({
      "data-theme": "ember",
      "data-appearance": "dark",
      "data-accent": "green",
      "data-motion": "off",
      "data-mascot": "off",
    });
    expect(await page.locator("style#pelkrow-tokens").count()).toBe(1);
    expect(await page.textContent("#probe")).toBe("ember green no-mascot");
    await page.close();
  });

  it("follows the system's scheme live when the older key asked for it", async () => {
    await open({ "pelkrow.theme": "system" }, "dark");
    expect((await rootAttrs())["data-theme"]).toBe("graphite");
    await page.emulateMedia({ colorScheme: "light" });
    await expect.poll(async () => (await rootAttrs())["data-theme"]).toBe("daylight");

    // Picking a dark palette while the system is light only fills the dark slot.
    await page.evaluate(() => window.lookTheme!.setTheme("midnight"));
    await expect.poll(stored).toMatchObject({ dark: "midnight", appearance: "dark", followSystem: true });
    expect((await rootAttrs())["data-theme"]).toBe("daylight");
    await page.emulateMedia({ colorScheme: "dark" });
    await expect.poll(async () => (await rootAttrs())["data-theme"]).toBe("midnight");
    expect(await page.evaluate(() => localStorage.getItem("pelkrow.theme"))).toBe("system");
    await page.close();
  });

  it("stores an update at once and applies it", async () => {
    await open({}, "dark");
    await page.evaluate(() => window.lookTheme!.update({ accent: "pink", mascot: false }));
    await expect.poll(async () => (await rootAttrs())["data-accent"]).toBe("pink");
    expect(await stored()).toMatchObject({ accent: "pink", mascot: false, dark: "graphite" });
    expect((await rootAttrs())["data-mascot"]).toBe("off");
    await page.close();
  });
});
