import { readdirSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { tokenCss } from "../token-css";
import { STYLES_DIR, importedFiles, sheetText } from "./sheet";

// The blocks every screen builds on; each must have rules of its own.
const BLOCKS = `accent-list accent-option accounts-add accounts-list agent-card agent-grid agents answer
app app-menu appearance approval-card approval-decided automation automation-check automation-checks
automation-config automation-detail automation-dry-run automation-rules automation-run automation-runs
automation-section automation-test automations avatar bidi-mark brand bubble chart chart-grid chart-s check checks
chip claude-login claude-settings code-screen codeview composer context-tab conversation cost-panel dialog
dialog-backdrop diff endpoint-cards endpoint-setup ext-pending ext-permissions ext-tabs facts filetree
finding findings guests icon-button inbox line-list line-note line-notes link-button mailbox-sign-in
mailbox-sign-ins menu-button mode-chip models mono muted new-session notes num outbound-email outside-text page palette
pipeline pipelines plan-card preset-list preset-option qr raise-budget review review-browser round-btn
safe-name scores section-body section-head section-title selftest selftest-grid session session-header session-link
sessions setting settings settings-hub setup ship shortcuts side-card side-link sidebar stage stage-track
stat-grid statusline stopbanner table tabs task-menu task-panel team terminal theme-list theme-option
thread ticket ticket-message ticket-row tickets timeline tl tl-agent tl-diff tl-gates tl-step tl-tool
toast toasts todos tone-accent tone-danger tone-info tone-neutral tone-success tone-warning tr-label
tr-meta tr-pre tr-question tr-review tr-text usage view-header worker-form workers-panel workspace
pk-badge pk-btn pk-card pk-dot pk-empty pk-kbd pk-meter pk-model pk-pelkrow pk-segmented pk-spinner
pk-sr-only pk-stat pk-select meta-row field-grid task-failure glyph`.split(/\s+/);

const css = sheetText();
const withoutComments = css.replace(/\/\*[\s\S]*?\*\//g, "");

describe("style sheet", () => {
  it("imports every file of the folder exactly once", () => {
    const onDisk = readdirSync(STYLES_DIR).filter((f) => f.endsWith(".css") && f !== "index.css");
    const imported = importedFiles();
    expect(new Set(imported).size).toBe(imported.length);
    expect([...imported].sort()).toEqual(onDisk.sort());
  });

  it("has rules for every block", () => {
    expect(BLOCKS).toHaveLength(169);
    const selectorBlocks = new Set(
      [...withoutComments.matchAll(/\.([a-z][a-z0-9-]*?)(?=__|--|[\s,.:{[>+~)])/g)].map((m) => m[1]),
    );
    expect(BLOCKS.filter((b) => !selectorBlocks.has(b))).toEqual([]);
  });

  it("only reads tokens that the token sheet defines, and defines none itself", () => {
    const defined = new Set(tokenCss().match(/--pk-[a-z0-9-]+(?=:)/g));
    const used = new Set([...withoutComments.matchAll(/var\((--pk-[a-z0-9-]+)\)/g)].map((m) => m[1]));
    expect(used.size).toBeGreaterThan(60);
    expect([...used].filter((name) => !defined.has(name))).toEqual([]);
    expect(withoutComments.match(/(^|[;{\s])--pk-[a-z0-9-]+\s*:/gm)).toBeNull();
  });

  it("writes no symbol the bundled fonts lack into generated content", () => {
    const contents = [...withoutComments.matchAll(/content:\s*("[^"]*"|'[^']*')/g)].map((m) => m[1]);
    expect(contents.filter((text) => /[\u2300-\u23ff]/.test(text))).toEqual([]);
  });

  it("names no colour of the theme directly", () => {
    const hexes = new Set(withoutComments.match(/#[0-9a-fA-F]{3,8}\b/g));
    // The neutral grey overlays are meant to work on every theme.
    expect([...hexes].sort()).toEqual(["#7f7f7f1f", "#7f7f7f29"]);
  });

  it("prefixes its keyframes and switches the spinner and mascot off without motion", () => {
    const keyframes = [...withoutComments.matchAll(/@keyframes\s+([\w-]+)/g)].map((m) => m[1]);
    expect(keyframes.sort()).toEqual(
      ["pk-blink", "pk-hop", "pk-idle", "pk-jump", "pk-pop", "pk-shake", "pk-spin", "pk-work", "pk-zz"].sort(),
    );
    expect(withoutComments).toMatch(/:root\[data-motion="off"\] \.pk-spinner,\s*:root\[data-motion="off"\] \.pk-pelkrow,/);
    expect(withoutComments).toMatch(/@media \(prefers-reduced-motion: reduce\) \{\s*\.pk-spinner,\s*\.pk-pelkrow,/);
  });
});
