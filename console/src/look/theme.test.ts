import { describe, expect, it } from "vitest";
import { contrastRatio } from "./colour";
import { COLOUR_NAMES, accentColours, deriveColours, themeById, themeColours, themes } from "./derive";
import { ACCENTS, type ThemeDefinition } from "./palettes";
import { tokenCss, tokenName } from "./token-css";

describe("deriveColours", () => {
  it("matches the reference values", () => {
    const g = themeColours("graphite");
    expect({
      bgSidebar: g.bgSidebar,
      bgSunken: g.bgSunken,
      borderStrong: g.borderStrong,
      textMuted: g.textMuted,
      link: g.link,
      stageChecks: g.stageChecks,
      stageWaiting: g.stageWaiting,
    }).toEqual({
      bgSidebar: "#121315",
      bgSunken: "#0b0c0e",
      borderStrong: "#65666a",
      textMuted: "#9ea0a7",
      link: "#99bef7",
      stageChecks: "#2c8656",
      stageWaiting: "#956e1c",
    });
    expect(themeColours("daylight", "blue")).toMatchObject({ accent: "#2c68dd", onAccent: "#ffffff" });
    expect(themeColours("paper", "orange").accent).toBe("#aa4d0e");
    expect(themeColours("contrast")).toMatchObject({ accent: "#ffffff", onAccent: "#000000", focus: "#ffffff" });
  });

  it("gives 59 lower-case six-digit colours in token order", () => {
    const colours = deriveColours(themeById("ember"), "pink");
    expect(Object.keys(colours)).toEqual([...COLOUR_NAMES]);
    expect(COLOUR_NAMES).toHaveLength(59);
    for (const value of Object.values(colours)) expect(value).toMatch(/^#[0-9a-f]{6}$/);
  });

  // Every palette with every accent: text stays readable wherever it meets a surface.
  const combos = themes().flatMap((t) => ACCENTS.map((a) => [t.id, a.id] as const));
  it.each(combos)("%s with %s keeps text and borders readable", (id, accent) => {
    const c = deriveColours(themeById(id), accent);
    // The token sheet takes the accent blocks from the shortcut; it must agree.
    expect(accentColours(themeById(id), accent)).toEqual({ accent: c.accent, onAccent: c.onAccent, focus: c.focus });
    const surfaces = [c.bg, c.bgRaised, c.bgSidebar, c.bgSunken, c.bgSelected, c.bgHover, c.bgOverlay];
    const code = [c.bgSunken, c.bgRaised, c.bgSelected, c.diffAddBg, c.diffDelBg];
    const pairs: Array<[string, string[]]> = [
      ["text", surfaces],
      ["textSoft", surfaces],
      ["textMuted", [...surfaces, c.infoBg, c.warningBg, c.successBg, c.dangerBg, c.diffAddGutter, c.diffDelGutter]],
      ["textSubtle", surfaces],
      ["link", surfaces],
      ["accent", [c.bg, c.bgRaised, c.bgSunken, c.bgSidebar]],
      ["onAccent", [c.accent]],
      ["success", [...surfaces, c.successBg]],
      ["warning", [...surfaces, c.warningBg]],
      ["danger", [...surfaces, c.dangerBg]],
      ["info", [...surfaces, c.infoBg]],
      ["modelLocal", [...surfaces, ...code, c.modelLocalBg]],
      ["modelClaude", [...surfaces, ...code, c.modelClaudeBg]],
      ["modelOther", [...surfaces, ...code, c.modelOtherBg]],
      ["syntaxKeyword", code],
      ["syntaxType", code],
    ];
    for (const [name, backgrounds] of pairs) {
      const value = c[name as keyof typeof c];
      for (const bg of backgrounds) {
        expect(contrastRatio(value, bg), `${name} on ${bg}`).toBeGreaterThanOrEqual(4.5);
      }
    }
    for (const bg of [c.bg, c.bgRaised, c.bgSidebar]) {
      expect(contrastRatio(c.borderStrong, bg)).toBeGreaterThanOrEqual(3);
    }
    for (const stage of [c.stagePlan, c.stageCode, c.stageChecks, c.stageReview, c.stageWaiting, c.stageClaude]) {
      expect(contrastRatio(stage, c.onStage)).toBeGreaterThanOrEqual(4.5);
    }
  });

  it("lets a palette override a derived colour", () => {
    const base = themeById("graphite");
    const custom: ThemeDefinition = { ...base, id: "custom", overrides: { bgSidebar: "#223344", link: "#FFFFFF" } };
    const c = deriveColours(custom);
    expect(c.bgSidebar).toBe("#223344");
    expect(c.link).toBe("#ffffff");
  });

  it("falls back to graphite for an unknown palette and to ink for an unknown accent", () => {
    expect(themeById("sepia").id).toBe("graphite");
    expect(themeColours("daylight", "teal")).toEqual(themeColours("daylight"));
  });
});

describe("token sheet", () => {
  const css = tokenCss();

  it("names tokens in kebab case", () => {
    expect(tokenName("color", "bgRaised")).toBe("--pk-bg-raised");
    expect(tokenName("color", "series1")).toBe("--pk-series1");
    expect(tokenName("space", "4")).toBe("--pk-space-4");
    expect(tokenName("font", "mono")).toBe("--pk-font-mono");
  });

  it("has 46 top-level blocks and 90 token names", () => {
    const topLevel = css.split("\n").filter((line) => /^\S.*\{$/.test(line));
    expect(topLevel).toHaveLength(46);
    const names = new Set(css.match(/--pk-[a-z0-9-]+(?=:)/g));
    expect(names.size).toBe(90);
  });

  it("writes the defaults, every theme and accent, and the still-motion rules", () => {
    expect(css.startsWith(":root {\n  --pk-space-0: 0;\n  --pk-space-1: 2px;")).toBe(true);
    expect(css).toContain(
      '--pk-font-sans: "Geist Sans", Geist, ui-sans-serif, system-ui, -apple-system, "Segoe UI", Roboto, sans-serif;',
    );
    expect(css).toContain(
      "@media (prefers-color-scheme: light) {\n  :root:not([data-theme]) {\n    color-scheme: light;\n    --pk-bg: #ffffff;",
    );
    expect(css).toContain(
      ":root[data-theme='daylight'][data-accent='blue'] {\n  --pk-accent: #2c68dd;\n  --pk-on-accent: #ffffff;\n  --pk-focus: #2c68dd;\n}",
    );
    expect(css).not.toContain("[data-accent='ink']");
    expect(css.endsWith(":root[data-motion='off'] {\n  --pk-motion-fast: 0ms;\n  --pk-motion-normal: 0ms;\n}")).toBe(true);
    expect(css).toContain("@media (prefers-reduced-motion: reduce) {\n  :root {\n    --pk-motion-fast: 0ms;");
  });
});
