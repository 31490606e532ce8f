// The style sheet in a real browser engine: theme and accent switches, motion switches,
// breakpoints and the kit's sizes, measured through computed styles.
import { existsSync } from "node:fs";
import { type Browser, type Page } from "playwright-core";
import { renderToStaticMarkup } from "react-dom/server";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { Button, Mascot, Meter, Spinner } from "../kit";
import { themeColours } from "../derive";
import { hexToRgb } from "../colour";
import { tokenCss } from "../token-css";
import { CHROMIUM, launchChromium } from "../testing/chromium";
import { sheetText } from "./sheet";

const rgb = (hex: string) => `rgb(${hexToRgb(hex).join(", ")})`;

const body = renderToStaticMarkup(
  <div className="app">
    <nav className="sidebar">side</nav>
    <main className="app__main">
      <Button variant="primary" id="primary">Go</Button>
      <Button id="plain">Plain</Button>
      <Spinner id="spinner" />
      <Mascot mood="working" size={24} className="m24" />
      <Mascot mood="done" size={96} className="m96" />
      <Meter id="meter" value={0.3} highlight={0.8} label="Used" />
    </main>
    <footer className="statusline">status</footer>
  </div>,
);

describe.skipIf(!existsSync(CHROMIUM))("style sheet in the browser", () => {
  let browser: Browser;
  let page: Page;

  beforeAll(async () => {
    browser = await launchChromium();
    page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
    await page.setContent(
      `<!doctype html><html><head><style id="pelkrow-tokens">${tokenCss()}</style>` +
        `<style>${sheetText()}</style></head><body>${body}</body></html>`,
    );
  });

  afterAll(async () => {
    await browser?.close();
  });

  const style = (selector: string, property: string) =>
    page.$eval(selector, (el, p) => getComputedStyle(el).getPropertyValue(p), property);
  const setRoot = (attrs: Record<string, string | null>) =>
    page.evaluate((a) => {
      for (const [k, v] of Object.entries(a)) {
        if (v === null) document.documentElement.removeAttribute(k);
        else document.documentElement.setAttribute(k, v);
      }
    }, attrs);

  it("follows the system's scheme only until the root carries a theme", async () => {
    await page.emulateMedia({ colorScheme: "dark" });
    expect(await style("body", "background-color")).toBe(rgb(themeColours("graphite").bg));
    await page.emulateMedia({ colorScheme: "light" });
    expect(await style("body", "background-color")).toBe(rgb("#ffffff"));
    await setRoot({ "data-theme": "midnight" });
    expect(await style("body", "background-color")).toBe(rgb(themeColours("midnight").bg));
    await setRoot({ "data-theme": null });
  });

  it("restyles everything when only the root's theme and accent attributes change", async () => {
    // Without motion the buttons' colour transitions take no time, so values are final.
    await setRoot({ "data-theme": "graphite", "data-motion": "off" });
    expect(await style("body", "background-color")).toBe(rgb(themeColours("graphite").bg));
    await setRoot({ "data-theme": "daylight" });
    expect(await style("body", "background-color")).toBe(rgb("#ffffff"));
    expect(await style("#primary", "background-color")).toBe(rgb(themeColours("daylight").text));
    await setRoot({ "data-accent": "blue" });
    expect(await style("#primary", "background-color")).toBe(rgb("#2c68dd"));
    expect(await style("#primary", "color")).toBe(rgb("#ffffff"));
    await setRoot({ "data-theme": "paper", "data-accent": "orange" });
    expect(await style("#primary", "background-color")).toBe(rgb("#aa4d0e"));
    await setRoot({ "data-theme": null, "data-accent": null, "data-motion": null });
  });

  it("stops the spinner and the mascot and zeroes transitions without motion", async () => {
    expect(await style("#spinner", "animation-name")).toBe("pk-spin");
    expect(await style(".m24 .pk-pelkrow__svg", "animation-name")).toBe("pk-work");
    expect(await style("#plain", "transition-duration")).toBe("0.08s, 0.08s");

    await setRoot({ "data-motion": "off" });
    expect(await style("#spinner", "animation-name")).toBe("none");
    expect(await style(".m24 .pk-pelkrow__svg", "animation-name")).toBe("none");
    expect(await style(".m96 .pk-pelkrow__confetti", "animation-name")).toBe("none");
    expect(await style("#plain", "transition-duration")).toBe("0s, 0s");
    await setRoot({ "data-motion": "on" });

    await page.emulateMedia({ reducedMotion: "reduce" });
    expect(await style("#spinner", "animation-name")).toBe("none");
    expect(await style(".m96 .pk-pelkrow__svg", "animation-name")).toBe("none");
    expect(await style("#plain", "transition-duration")).toBe("0s, 0s");
    await page.emulateMedia({ reducedMotion: "no-preference" });
  });

  it("sizes the mascot and the meter's parts", async () => {
    const box = async (selector: string) => (await page.$(selector))!.boundingBox();
    expect(await box(".m24")).toMatchObject({ width: 24, height: 20 });
    expect(await box(".m96")).toMatchObject({ width: 96, height: 78 });
    const meter = (await box("#meter"))!;
    expect(meter.height).toBe(6);
    expect((await box("#meter .pk-meter__highlight"))!.width).toBeCloseTo(meter.width * 0.3, 0);
  });

  it.each([
    [1400, "264px"],
    [1180, "232px"],
    [900, "220px"],
  ])("gives the sidebar its column at %i px", async (width, column) => {
    await page.setViewportSize({ width, height: 800 });
    expect((await style(".app", "grid-template-columns")).split(" ")[0]).toBe(column);
  });
});
