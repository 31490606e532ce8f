import { describe, expect, it } from "vitest";
import {
  DEFAULT_PREFS,
  LEGACY_THEME_KEY,
  PREFS_KEY,
  activeThemeId,
  loadPrefs,
  prefsWithTheme,
  readPrefs,
  rootAttributes,
  savePrefs,
  type ThemePrefs,
} from "./prefs";

function memoryStore(entries: Record<string, string> = {}) {
  const map = new Map(Object.entries(entries));
  return {
    map,
    getItem: (key: string) => map.get(key) ?? null,
    setItem: (key: string, value: string) => void map.set(key, value),
  };
}

describe("readPrefs", () => {
  it.each<[string, string | null, string | null, Partial<ThemePrefs>]>([
    ["nothing stored", null, null, {}],
    ["a full valid record", JSON.stringify({ dark: "ember", light: "paper", appearance: "light", followSystem: true, accent: "pink", reduceMotion: true, mascot: false }), null,
      { dark: "ember", light: "paper", appearance: "light", followSystem: true, accent: "pink", reduceMotion: true, mascot: false }],
    ["invalid members, one valid", JSON.stringify({ appearance: "sepia", accent: "teal", mascot: false, followSystem: "yes", dark: 4 }), null,
      { mascot: false }],
    ["an unknown palette id is kept as text", JSON.stringify({ dark: "sepia" }), null, { dark: "sepia" }],
    ["a stored record wins over the older key", JSON.stringify({}), "light", {}],
    ["a JSON value that is not an object", "42", "light", {}],
    ["no record, older key light", null, "light", { appearance: "light" }],
    ["no record, older key system", null, "system", { followSystem: true }],
    ["unparsable record, older key system", "{oops", "system", { followSystem: true }],
    ["null record, older key light", "null", "light", { appearance: "light" }],
    ["older key with anything else", null, "dark-ish", {}],
  ])("%s", (_name, stored, older, expected) => {
    expect(readPrefs(stored, older)).toEqual({ ...DEFAULT_PREFS, ...expected });
  });
});

describe("storage", () => {
  it("reads both keys and writes only the new one", () => {
    const store = memoryStore({ [LEGACY_THEME_KEY]: "system" });
    const prefs = loadPrefs(store);
    expect(prefs.followSystem).toBe(true);
    savePrefs({ ...prefs, accent: "green" }, store);
    expect(JSON.parse(store.map.get(PREFS_KEY)!)).toMatchObject({ followSystem: true, accent: "green" });
    expect(store.map.get(LEGACY_THEME_KEY)).toBe("system");
  });

  it("gives the defaults when storage throws and ignores a failing write", () => {
    const broken = {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("full");
      },
    };
    expect(loadPrefs(broken)).toEqual(DEFAULT_PREFS);
    expect(() => savePrefs(DEFAULT_PREFS, broken)).not.toThrow();
    expect(loadPrefs(null)).toEqual(DEFAULT_PREFS);
  });
});

describe("active theme", () => {
  it("follows the system only when asked to", () => {
    expect(activeThemeId(DEFAULT_PREFS, "light")).toBe("graphite");
    expect(activeThemeId({ ...DEFAULT_PREFS, followSystem: true }, "light")).toBe("daylight");
    expect(activeThemeId({ ...DEFAULT_PREFS, appearance: "light", followSystem: true }, "dark")).toBe("graphite");
  });

  it("picking a palette of the other appearance while following a light system only fills its slot", () => {
    const prefs = prefsWithTheme({ ...DEFAULT_PREFS, followSystem: true, appearance: "light" }, "midnight");
    expect(prefs).toMatchObject({ dark: "midnight", appearance: "dark", followSystem: true });
    expect(activeThemeId(prefs, "light")).toBe("daylight");
    expect(prefsWithTheme(DEFAULT_PREFS, "paper")).toMatchObject({ light: "paper", appearance: "light" });
  });

  it("sets the root attributes, falling back to graphite for an unknown palette", () => {
    expect(rootAttributes({ ...DEFAULT_PREFS, dark: "sepia", reduceMotion: true, mascot: false, accent: "violet" }, "dark")).toEqual({
      "data-theme": "graphite",
      "data-appearance": "dark",
      "data-accent": "violet",
      "data-motion": "off",
      "data-mascot": "off",
    });
    expect(rootAttributes({ ...DEFAULT_PREFS, followSystem: true }, "light")).toMatchObject({
      "data-theme": "daylight",
      "data-appearance": "light",
      "data-motion": "on",
      "data-mascot": "on",
    });
  });
});
