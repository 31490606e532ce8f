// The user's appearance choices, kept in local storage.
import { isAccentId, type AccentId, type Appearance } from "./palettes";
import { themeById } from "./derive";

export interface ThemePrefs {
  /** Palette used in dark appearance. */
  dark: string;
  /** Palette used in light appearance. */
  light: string;
  appearance: Appearance;
  followSystem: boolean;
  accent: AccentId;
  reduceMotion: boolean;
  /** Show the mascot and its verbs. */
  mascot: boolean;
}

export const PREFS_KEY = "pelkrow.appearance";
/** Written by older builds as "light", "dark" or "system"; only ever read. */
export const LEGACY_THEME_KEY = "pelkrow.theme";

export const DEFAULT_PREFS: Readonly<ThemePrefs> = Object.freeze({
  dark: "graphite",
  light: "daylight",
  appearance: "dark",
  followSystem: false,
  accent: "ink",
  reduceMotion: false,
  mascot: true,
});

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

function fromStored(value: unknown): ThemePrefs {
  const prefs: ThemePrefs = { ...DEFAULT_PREFS };
  if (typeof value !== "object" || value === null) return prefs;
  const v = value as Record<string, unknown>;
  if (typeof v.dark === "string") prefs.dark = v.dark;
  if (typeof v.light === "string") prefs.light = v.light;
  if (v.appearance === "dark" || v.appearance === "light") prefs.appearance = v.appearance;
  if (typeof v.followSystem === "boolean") prefs.followSystem = v.followSystem;
  if (typeof v.reduceMotion === "boolean") prefs.reduceMotion = v.reduceMotion;
  if (typeof v.mascot === "boolean") prefs.mascot = v.mascot;
  if (isAccentId(v.accent)) prefs.accent = v.accent;
  return prefs;
}

/** Preferences from the stored text, else from the older key; unreadable values count as absent. */
export function readPrefs(stored: string | null | undefined, older: string | null | undefined): ThemePrefs {
  const parsed = stored == null ? null : parseJson(stored);
  if (parsed !== null) return fromStored(parsed);
  if (older === "light") return { ...DEFAULT_PREFS, appearance: "light" };
  if (older === "system") return { ...DEFAULT_PREFS, followSystem: true };
  return { ...DEFAULT_PREFS };
}

type KeyValueStore = Pick<Storage, "getItem" | "setItem">;

function storage(): KeyValueStore | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

export function loadPrefs(store: KeyValueStore | null = storage()): ThemePrefs {
  try {
    if (!store) return { ...DEFAULT_PREFS };
    return readPrefs(store.getItem(PREFS_KEY), store.getItem(LEGACY_THEME_KEY));
  } catch {
    return { ...DEFAULT_PREFS };
  }
}

/** A failed write is ignored: the choice still holds for this page. */
export function savePrefs(prefs: ThemePrefs, store: KeyValueStore | null = storage()): void {
  try {
    store?.setItem(PREFS_KEY, JSON.stringify(prefs));
  } catch {
    // storage full or disabled
  }
}

export function activeThemeId(prefs: ThemePrefs, systemAppearance: Appearance): string {
  const appearance = prefs.followSystem ? systemAppearance : prefs.appearance;
  return appearance === "light" ? prefs.light : prefs.dark;
}

/** Picking a palette fills its appearance's slot and switches to that appearance. */
export function prefsWithTheme(prefs: ThemePrefs, id: string): ThemePrefs {
  const definition = themeById(id);
  return { ...prefs, [definition.appearance]: definition.id, appearance: definition.appearance };
}

/** The attributes the root element carries for these preferences. */
export function rootAttributes(prefs: ThemePrefs, systemAppearance: Appearance): Record<string, string> {
  const definition = themeById(activeThemeId(prefs, systemAppearance));
  return {
    "data-theme": definition.id,
    "data-appearance": definition.appearance,
    "data-accent": prefs.accent,
    "data-motion": prefs.reduceMotion ? "off" : "on",
    "data-mascot": prefs.mascot ? "on" : "off",
  };
}
