// Colour arithmetic for the theme engine. Colours are hex texts ("#abc", "aabbcc", any
// case); every result is "#" and six lower-case digits.

export type Rgb = [number, number, number];

/** The contrast every text colour keeps against the surfaces it sits on. */
export const minContrast = 4.5;

const HEX3 = /^#?([0-9a-f]{3})$/i;
const HEX6 = /^#?([0-9a-f]{6})$/i;

export function hexToRgb(colour: string): Rgb {
  const short = HEX3.exec(colour);
  const digits = short
    ? short[1].replace(/./g, (d) => d + d)
    : HEX6.exec(colour)?.[1];
  if (digits === undefined) throw new Error(`Not a hex colour: ${colour}`);
  return [0, 2, 4].map((i) => parseInt(digits.slice(i, i + 2), 16)) as Rgb;
}

function channelHex(value: number): string {
  const c = Math.min(255, Math.max(0, Math.round(value)));
  return c.toString(16).padStart(2, "0");
}

export function rgbToHex([r, g, b]: Rgb): string {
  return `#${channelHex(r)}${channelHex(g)}${channelHex(b)}`;
}

/** The canonical "#rrggbb" form of a colour. */
export function normaliseHex(colour: string): string {
  return rgbToHex(hexToRgb(colour));
}

function linearise(channel: number): number {
  const c = channel / 255;
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

// The derivation asks for the same surfaces' luminance thousands of times at load.
const luminanceCache = new Map<string, number>();

/** WCAG 2 relative luminance. */
export function relativeLuminance(colour: string): number {
  const cached = luminanceCache.get(colour);
  if (cached !== undefined) return cached;
  const [r, g, b] = hexToRgb(colour).map(linearise);
  const luminance = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  if (luminanceCache.size >= 4096) luminanceCache.clear();
  luminanceCache.set(colour, luminance);
  return luminance;
}

export function contrastRatio(a: string, b: string): number {
  const la = relativeLuminance(a);
  const lb = relativeLuminance(b);
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

/** a moved towards b by t (clamped to 0..1), channel by channel. */
export function mixColours(a: string, b: string, t: number): string {
  const k = Math.min(1, Math.max(0, t));
  const from = hexToRgb(a);
  const to = hexToRgb(b);
  return rgbToHex(from.map((c, i) => c + (to[i] - c) * k) as Rgb);
}

/**
 * The first of the colour and 50 steps towards `away` that reaches `minimum` against
 * every background; `away` itself when none does.
 */
export function ensureContrast(
  colour: string,
  backgrounds: readonly string[],
  minimum: number,
  away: string,
): string {
  for (let i = 0; i <= 50; i++) {
    const candidate = i === 0 ? normaliseHex(colour) : mixColours(colour, away, i / 50);
    if (backgrounds.every((bg) => contrastRatio(candidate, bg) >= minimum)) return candidate;
  }
  return normaliseHex(away);
}

/** The truthy parts joined by one space. */
export function classNames(...parts: Array<string | false | null | undefined>): string {
  return parts.filter(Boolean).join(" ");
}
