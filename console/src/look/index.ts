// The console's look: theme engine, theme provider and UI kit.
export {
  hexToRgb,
  relativeLuminance,
  contrastRatio,
  minContrast,
  mixColours,
  ensureContrast,
  classNames,
} from "./colour";
export {
  THEME_DEFINITIONS,
  ACCENTS,
  ACCENT_IDS,
  DEFAULT_DARK_THEME,
  DEFAULT_LIGHT_THEME,
  isAccentId,
  type AccentId,
  type AccentDefinition,
  type Appearance,
  type ThemeDefinition,
} from "./palettes";
export { themes, themeById, deriveColours, themeColours, COLOUR_NAMES, type ThemeColours } from "./derive";
export { tokenName, tokenCss, TOKEN_STYLE_ID } from "./token-css";
export {
  readPrefs,
  loadPrefs,
  activeThemeId,
  DEFAULT_PREFS,
  PREFS_KEY,
  LEGACY_THEME_KEY,
  type ThemePrefs,
} from "./prefs";
export { ThemeProvider, useTheme, TokenStyle, type ThemeContextValue } from "./provider";
export * from "./kit";
