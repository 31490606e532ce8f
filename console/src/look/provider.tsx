// Holds the appearance preferences, follows the system's light/dark setting and keeps the
// root element's theme attributes in step.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useMemo,
  useState,
  type ReactNode,
} from "react";
import { themeById } from "./derive";
import type { AccentId, Appearance } from "./palettes";
import {
  activeThemeId,
  loadPrefs,
  prefsWithTheme,
  rootAttributes,
  savePrefs,
  type ThemePrefs,
} from "./prefs";
import { TOKEN_STYLE_ID, tokenCss } from "./token-css";

export interface ThemeContextValue {
  prefs: ThemePrefs;
  /** The active palette id. */
  theme: string;
  accent: AccentId;
  mascot: boolean;
  setTheme: (id: string) => void;
  update: (partial: Partial<ThemePrefs>) => void;
}

const ThemeContext = createContext<ThemeContextValue | null>(null);

const LIGHT_QUERY = "(prefers-color-scheme: light)";

function lightQuery(): MediaQueryList | null {
  try {
    return typeof window !== "undefined" && typeof window.matchMedia === "function"
      ? window.matchMedia(LIGHT_QUERY)
      : null;
  } catch {
    return null;
  }
}

function useSystemAppearance(): Appearance {
  const [appearance, setAppearance] = useState<Appearance>(() =>
    lightQuery()?.matches ? "light" : "dark",
  );
  useEffect(() => {
    const query = lightQuery();
    if (!query) return;
    const follow = () => setAppearance(query.matches ? "light" : "dark");
    follow();
    query.addEventListener("change", follow);
    return () => query.removeEventListener("change", follow);
  }, []);
  return appearance;
}

// Layout effects never run during server rendering; plain effects stand in there silently.
const useBeforePaint = typeof document === "undefined" ? useEffect : useLayoutEffect;

export function ThemeProvider({ children }: { children?: ReactNode }) {
  const [prefs, setPrefs] = useState<ThemePrefs>(loadPrefs);
  const system = useSystemAppearance();

  useBeforePaint(() => {
    const root = document.documentElement;
    for (const [name, value] of Object.entries(rootAttributes(prefs, system))) {
      root.setAttribute(name, value);
    }
  }, [prefs, system]);

  const update = useCallback((partial: Partial<ThemePrefs>) => {
    setPrefs((old) => {
      const next = { ...old, ...partial };
      savePrefs(next);
      return next;
    });
  }, []);

  const setTheme = useCallback((id: string) => {
    setPrefs((old) => {
      const next = prefsWithTheme(old, id);
      savePrefs(next);
      return next;
    });
  }, []);

  const value = useMemo<ThemeContextValue>(
    () => ({
      prefs,
      theme: themeById(activeThemeId(prefs, system)).id,
      accent: prefs.accent,
      mascot: prefs.mascot,
      setTheme,
      update,
    }),
    [prefs, system, setTheme, update],
  );
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeContextValue {
  const context = useContext(ThemeContext);
  if (!context) throw new Error("useTheme must be used inside <ThemeProvider>");
  return context;
}

let tokenText: string | undefined;

/** The generated token sheet; written once per page, never changed afterwards. */
export function TokenStyle() {
  tokenText ??= tokenCss();
  return <style id={TOKEN_STYLE_ID}>{tokenText}</style>;
}
