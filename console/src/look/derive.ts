// Turns a palette and an accent into the named colours of the token sheet, with every
// text colour pushed far enough from its surfaces to stay readable.
import { ensureContrast, minContrast, mixColours } from "./colour";
import {
  ACCENTS,
  APPEARANCE_COLOURS,
  STAGE_COLOURS,
  THEME_DEFINITIONS,
  type ThemeDefinition,
} from "./palettes";

/** The derived colour names, in the order the token sheet writes them. */
export const COLOUR_NAMES = [
  "bg", "bgRaised", "bgSunken", "bgSidebar", "bgOverlay", "bgHover", "bgSelected",
  "border", "borderRaised", "borderStrong",
  "text", "textSoft", "textMuted", "textSubtle", "link",
  "accent", "onAccent", "focus",
  "success", "warning", "danger", "info",
  "successBg", "warningBg", "dangerBg", "infoBg",
  "successBorder", "warningBorder", "dangerBorder", "infoBorder",
  "modelLocal", "modelClaude", "modelOther", "modelLocalBg", "modelClaudeBg", "modelOtherBg",
  "diffAddBg", "diffDelBg", "diffAddGutter", "diffDelGutter",
  "syntaxKeyword", "syntaxString", "syntaxNumber", "syntaxFunction", "syntaxType",
  "stagePlan", "stageCode", "stageChecks", "stageReview", "stageWaiting", "stageClaude", "onStage",
  "series1", "series2", "series3", "series4", "series5", "series6", "seriesOther",
] as const;

export type ColourName = (typeof COLOUR_NAMES)[number];
export type ThemeColours = Record<ColourName, string>;

const SYNTAX_NAMES = ["syntaxKeyword", "syntaxString", "syntaxNumber", "syntaxFunction", "syntaxType"] as const;
const SERIES_NAMES = ["series1", "series2", "series3", "series4", "series5", "series6", "seriesOther"] as const;

export function themes(): readonly ThemeDefinition[] {
  return THEME_DEFINITIONS;
}

export function themeById(id: string): ThemeDefinition {
  return THEME_DEFINITIONS.find((t) => t.id === id) ?? THEME_DEFINITIONS[0];
}

type AccentSurfaces = Pick<ThemeColours, "bg" | "bgRaised" | "bgSunken" | "bgSidebar" | "text">;

/** The accent and its ink on a theme's surfaces; `ink` (or an unknown id) is the text colour. */
function accentOn(definition: ThemeDefinition, accentId: string, s: AccentSurfaces) {
  const colours = ACCENTS.find((a) => a.id === accentId)?.[definition.appearance];
  if (!colours) return { accent: s.text, onAccent: s.bg };
  const away = definition.appearance === "dark" ? "#ffffff" : "#000000";
  const backgrounds = [s.bg, s.bgRaised, s.bgSunken, s.bgSidebar, colours.ink];
  return { accent: ensureContrast(colours.color, backgrounds, minContrast, away), onAccent: colours.ink };
}

export function deriveColours(definition: ThemeDefinition, accentId = "ink"): ThemeColours {
  const P = definition.palette;
  const O = definition.overrides ?? {};
  const dark = definition.appearance === "dark";
  const A = APPEARANCE_COLOURS[definition.appearance];
  const away = dark ? "#ffffff" : "#000000";
  const pick = (name: string, fallback: string) => O[name] ?? fallback;
  const byLook = (darkValue: number, lightValue: number) => (dark ? darkValue : lightValue);
  const tint = (c: string, t: number) => mixColours(bg, c, t);
  const readable = (c: string, list: string[]) => ensureContrast(c, list, minContrast, away);

  const bg = pick("bg", P.bg);
  const bgRaised = pick("bgRaised", P.panel);
  const bgSelected = pick("bgSelected", P.select);
  const bgSidebar = pick("bgSidebar", mixColours(bg, bgRaised, byLook(0.45, 0.5)));
  const bgSunken = pick("bgSunken", dark ? mixColours(bg, "#000000", 0.2) : mixColours(bg, bgRaised, 0.55));
  const bgHover = pick("bgHover", mixColours(bgSelected, P.text, byLook(0.03, 0.04)));
  const bgOverlay = pick("bgOverlay", dark ? mixColours(bgRaised, P.text, 0.02) : bg);
  const border = pick("border", P.line);
  const borderRaised = pick("borderRaised", mixColours(border, P.text, 0.08));

  const surfaces = [bg, bgRaised, bgSidebar, bgSunken, bgSelected, bgHover, bgOverlay];
  const text = readable(pick("text", P.text), surfaces);

  const successBg = pick("successBg", tint(P.done, 0.1));
  const warningBg = pick("warningBg", P.waitBg);
  const dangerBg = pick("dangerBg", tint(P.fail, byLook(0.12, 0.08)));
  const infoBg = pick("infoBg", tint(P.run, byLook(0.14, 0.08)));

  const local = pick("modelLocal", mixColours(P.run, P.text, byLook(0.35, 0.2)));
  const claude = pick("modelClaude", A.claude);
  const other = pick("modelOther", A.other);
  const modelLocalBg = pick("modelLocalBg", tint(local, byLook(0.16, 0.1)));
  const modelClaudeBg = pick("modelClaudeBg", tint(claude, byLook(0.16, 0.1)));
  const modelOtherBg = pick("modelOtherBg", tint(other, byLook(0.14, 0.1)));

  const diffAddBg = pick("diffAddBg", tint(P.done, 0.1));
  const diffDelBg = pick("diffDelBg", tint(P.fail, byLook(0.12, 0.08)));
  const diffAddGutter = pick("diffAddGutter", tint(P.done, byLook(0.22, 0.18)));
  const diffDelGutter = pick("diffDelGutter", tint(P.fail, byLook(0.22, 0.16)));

  const codeSurfaces = [bgSunken, bgRaised, bgSelected, diffAddBg, diffDelBg];

  const { accent, onAccent } = accentOn(definition, accentId, { bg, bgRaised, bgSunken, bgSidebar, text });

  const stages = Object.fromEntries(
    Object.entries(STAGE_COLOURS).map(([name, c]) => [
      name,
      ensureContrast(pick(name, c), ["#ffffff"], minContrast, "#000000"),
    ]),
  ) as Record<keyof typeof STAGE_COLOURS, string>;

  const result: ThemeColours = {
    bg, bgRaised, bgSunken, bgSidebar, bgOverlay, bgHover, bgSelected,
    border, borderRaised,
    borderStrong: ensureContrast(pick("borderStrong", mixColours(border, P.text, 0.15)), [bg, bgRaised, bgSidebar], 3, away),
    text,
    textSoft: readable(pick("textSoft", mixColours(P.muted, P.text, 0.5)), surfaces),
    textMuted: readable(pick("textMuted", P.muted), [
      ...surfaces, infoBg, warningBg, successBg, dangerBg, diffAddGutter, diffDelGutter,
    ]),
    textSubtle: readable(pick("textSubtle", mixColours(P.muted, bg, 0.12)), surfaces),
    link: readable(pick("link", local), surfaces),
    accent,
    onAccent,
    focus: accent,
    success: readable(pick("success", P.done), [...surfaces, successBg]),
    warning: readable(pick("warning", P.wait), [...surfaces, warningBg]),
    danger: readable(pick("danger", P.fail), [...surfaces, dangerBg]),
    info: readable(pick("info", P.run), [...surfaces, infoBg]),
    successBg, warningBg, dangerBg, infoBg,
    successBorder: pick("successBorder", tint(P.done, 0.3)),
    warningBorder: pick("warningBorder", P.waitLine),
    dangerBorder: pick("dangerBorder", tint(P.fail, 0.3)),
    infoBorder: pick("infoBorder", tint(P.run, 0.3)),
    modelLocal: readable(local, [...surfaces, ...codeSurfaces, modelLocalBg]),
    modelClaude: readable(claude, [...surfaces, ...codeSurfaces, modelClaudeBg]),
    modelOther: readable(other, [...surfaces, ...codeSurfaces, modelOtherBg]),
    modelLocalBg, modelClaudeBg, modelOtherBg,
    diffAddBg, diffDelBg, diffAddGutter, diffDelGutter,
    ...(Object.fromEntries(
      SYNTAX_NAMES.map((name, i) => [name, readable(pick(name, A.syntax[i]), codeSurfaces)]),
    ) as Record<(typeof SYNTAX_NAMES)[number], string>),
    ...stages,
    onStage: "#ffffff",
    ...(Object.fromEntries(SERIES_NAMES.map((name, i) => [name, pick(name, A.series[i])])) as Record<
      (typeof SERIES_NAMES)[number],
      string
    >),
  };
  for (const name of COLOUR_NAMES) result[name] = result[name].toLowerCase();
  return result;
}

// The plain (`ink`) sets are what every page shows first; other accents are derived on demand.
const INK_SETS = new Map(THEME_DEFINITIONS.map((t) => [t.id, Object.freeze(deriveColours(t))]));

/**
 * Only the accent's three colours, the same as `deriveColours(definition, accentId)` gives,
 * without deriving the rest again from a plain set already at hand.
 */
export function accentColours(
  definition: ThemeDefinition,
  accentId: string,
  plain: ThemeColours = deriveColours(definition),
): Pick<ThemeColours, "accent" | "onAccent" | "focus"> {
  const { accent, onAccent } = accentOn(definition, accentId, plain);
  return { accent: accent.toLowerCase(), onAccent: onAccent.toLowerCase(), focus: accent.toLowerCase() };
}

export function themeColours(id: string, accentId = "ink"): ThemeColours {
  const definition = themeById(id);
  if (accentId === "ink") return INK_SETS.get(definition.id) ?? deriveColours(definition);
  return deriveColours(definition, accentId);
}
