// The faces the frame's first paint draws with. The page preloads their files
// (vite.config.ts); the boot waits for them before the first render. Text laid out
// while a face is still loading is drawn with the families behind it in the font
// stack, and WebKitGTK asks fontconfig about each of those names the first time, for
// every size and weight in use: that costs the first paint around 100 ms. With the
// faces ready, the first family covers the frame's text and the rest are never
// looked up.

export const FIRST_PAINT_FAMILIES = ['Geist Sans', 'Geist Mono'] as const;
export const FIRST_PAINT_WEIGHTS = ['400', '500', '600'] as const;

/** Longest the first render waits for its faces; past it the text swaps in when they come. */
export const FIRST_PAINT_FONT_WAIT_MS = 300;

/** What the boot needs of `document.fonts`. */
export interface FontLoader {
  load(font: string): Promise<unknown>;
}

/** The CSS font shorthands the first paint needs; a blank text picks each family's Latin face. */
export function firstPaintFaces(): string[] {
  return FIRST_PAINT_FAMILIES.flatMap((family) => FIRST_PAINT_WEIGHTS.map((weight) => `${weight} 1em "${family}"`));
}

/**
 * Resolves once every first-paint face has loaded or failed, or after the wait, whichever
 * comes first; never rejects. Without a font loader (no document) it resolves at once.
 */
export function firstPaintFonts(
  fonts: FontLoader | undefined = globalThis.document?.fonts,
  waitMs: number = FIRST_PAINT_FONT_WAIT_MS,
): Promise<void> {
  if (fonts === undefined) return Promise.resolve();
  const loads = firstPaintFaces().map((face) => {
    try {
      return fonts.load(face).then(
        () => undefined,
        () => undefined,
      );
    } catch {
      return Promise.resolve();
    }
  });
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, waitMs);
    void Promise.all(loads).then(() => {
      clearTimeout(timer);
      resolve();
    });
  });
}
