// The built-in palettes, accents and the colours fixed per appearance.

export type Appearance = "dark" | "light";

/** The twelve base colours of a palette. */
export interface BasePalette {
  bg: string; // page background
  panel: string; // raised surfaces
  line: string; // borders
  select: string; // selected rows
  text: string;
  muted: string; // secondary text
  run: string; // running / info
  wait: string; // waiting / warning
  waitBg: string;
  waitLine: string;
  done: string; // success
  fail: string; // danger
}

export interface ThemeDefinition {
  id: string;
  name: string;
  kind: string;
  appearance: Appearance;
  palette: BasePalette;
  /** Derived colour name → colour that replaces its default. */
  overrides?: Partial<Record<string, string>>;
}

type Row = [string, string, string, Appearance, ...string[]];

function definition([id, name, kind, appearance, ...c]: Row): ThemeDefinition {
  const [bg, panel, line, select, text, muted, run, wait, waitBg, waitLine, done, fail] = c;
  return {
    id,
    name,
    kind,
    appearance,
    palette: { bg, panel, line, select, text, muted, run, wait, waitBg, waitLine, done, fail },
  };
}

// bg, panel, line, select, text, muted, run, wait, waitBg, waitLine, done, fail
export const THEME_DEFINITIONS: readonly ThemeDefinition[] = (
  [
    ["graphite", "Graphite", "dark · default", "dark",
      "#0E0F11", "#16171A", "#26282D", "#1F2125", "#E8E8EA", "#9A9CA3", "#6EA8FE", "#F5B547", "#2A2212", "#5C4520", "#4ADE80", "#F87171"],
    ["midnight", "Midnight", "dark", "dark",
      "#0A0F1E", "#111A30", "#1F2A45", "#18243F", "#E6EAF5", "#9AA6C2", "#8AB4FF", "#FFC266", "#2A2414", "#5E4A1F", "#5EE0A0", "#FF8A8A"],
    ["ember", "Ember", "dark, warm", "dark",
      "#14100D", "#1D1713", "#33291F", "#2A2119", "#F2E9E1", "#B3A596", "#7FB2FF", "#F5B547", "#2E2312", "#61481C", "#7BD88F", "#FF8B7A"],
    ["forest", "Forest", "dark, green", "dark",
      "#0C1310", "#131D18", "#223229", "#1A2922", "#E3EEE7", "#97AC9F", "#7EB6FF", "#F2C14E", "#29260F", "#5A4F1C", "#5FD49A", "#FF8C82"],
    ["daylight", "Daylight", "light", "light",
      "#FFFFFF", "#F5F5F6", "#E2E3E6", "#ECEDF0", "#18191B", "#5D6068", "#2F6FEB", "#B25E00", "#FFF4E3", "#F0C98A", "#17803D", "#C2271C"],
    ["paper", "Paper", "light, warm", "light",
      "#F7F5EF", "#EEEBE3", "#DCD7CB", "#E6E2D7", "#1E1C18", "#5E5A50", "#2D5BD0", "#A35A07", "#FAEBD5", "#E9C38E", "#0F7B4E", "#B42318"],
    ["contrast", "High contrast", "dark, accessible", "dark",
      "#000000", "#0A0A0A", "#5C5C5C", "#1F1F1F", "#FFFFFF", "#D6D6D6", "#7CC4FF", "#FFD400", "#262000", "#FFD400", "#3DFF8B", "#FF6B6B"],
  ] as Row[]
).map(definition);

export const DEFAULT_DARK_THEME = "graphite";
export const DEFAULT_LIGHT_THEME = "daylight";

export interface AccentColours {
  color: string;
  ink: string; // text on the accent
}

export interface AccentDefinition {
  id: AccentId;
  name: string;
  swatch: string;
  /** None for `ink`, whose accent is the theme's own text colour. */
  dark?: AccentColours;
  light?: AccentColours;
}

export const ACCENT_IDS = ["ink", "blue", "violet", "green", "orange", "pink"] as const;
export type AccentId = (typeof ACCENT_IDS)[number];

function accent(
  id: AccentId, name: string, swatch: string, darkInk: string, lightColor: string, lightInk: string,
): AccentDefinition {
  return { id, name, swatch, dark: { color: swatch, ink: darkInk }, light: { color: lightColor, ink: lightInk } };
}

export const ACCENTS: readonly AccentDefinition[] = [
  { id: "ink", name: "Ink", swatch: "#E8E8EA" },
  accent("blue", "Blue", "#4F8CFF", "#050B1A", "#2F6FEB", "#FFFFFF"),
  accent("violet", "Violet", "#8B6CFF", "#0D0820", "#6B4FD8", "#FFFFFF"),
  accent("green", "Green", "#2FB872", "#06150D", "#17804A", "#FFFFFF"),
  accent("orange", "Orange", "#F08A3C", "#1A0D03", "#B5520F", "#FFFFFF"),
  accent("pink", "Pink", "#EC5FA0", "#1A0610", "#C0306F", "#FFFFFF"),
];

export function isAccentId(value: unknown): value is AccentId {
  return typeof value === "string" && (ACCENT_IDS as readonly string[]).includes(value);
}

export interface AppearanceColours {
  claude: string;
  other: string;
  /** keyword, string, number, function, type */
  syntax: readonly [string, string, string, string, string];
  /** series 1 to 6, then other */
  series: readonly [string, string, string, string, string, string, string];
}

export const APPEARANCE_COLOURS: Record<Appearance, AppearanceColours> = {
  dark: {
    claude: "#C4B5FD",
    other: "#7DD3C0",
    syntax: ["#C4B5FD", "#86EFAC", "#FDBA74", "#9CC2FF", "#F0ABFC"],
    series: ["#3987e5", "#d95926", "#199e70", "#c98500", "#d55181", "#9085e9", "#6b7383"],
  },
  light: {
    claude: "#6D4AE8",
    other: "#0F766E",
    syntax: ["#7C3AED", "#15803D", "#B45309", "#1D4ED8", "#BE185D"],
    series: ["#2a78d6", "#eb6834", "#1baf7a", "#eda100", "#e87ba4", "#4a3aa7", "#9aa1ad"],
  },
};

/** The same for every palette. */
export const STAGE_COLOURS = {
  stagePlan: "#4B5563",
  stageCode: "#3B6FD9",
  stageChecks: "#2F8F5B",
  stageReview: "#7C5CCF",
  stageWaiting: "#A67A1F",
  stageClaude: "#7C5CCF",
} as const;
