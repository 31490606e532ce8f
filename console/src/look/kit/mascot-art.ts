// The mascot's pixel art: a 16 by 13 grid of one-cell rectangles per shape.

export const MASCOT_COLOURS = {
  body: "#5FD49A",
  shade: "#2E8F5E",
  mouth: "#123524",
  white: "#F4F7F2",
  pupil: "#0E1A14",
  tool: "#9AA3AD",
  stopped: "#8FA89A",
} as const;

export const MASCOT_SHAPES = {
  body:
    "M0 1h1v1h-1zM15 1h1v1h-1zM0 2h2v1h-2zM5 2h6v1h-6zM14 2h2v1h-2zM1 3h2v1h-2zM4 3h8v1h-8zM13 3h2v1h-2zM2 4h12v1h-12zM3 5h10v1h-10zM3 6h10v1h-10zM3 7h10v1h-10zM3 8h10v1h-10zM4 9h8v1h-8zM4 10h2v1h-2zM10 10h2v1h-2zM3 11h3v1h-3zM10 11h3v1h-3z",
  ears: "M1 2h1v1h-1zM14 2h1v1h-1zM2 3h1v1h-1zM13 3h1v1h-1z",
  wrench: "M13 9h2v1h-2zM14 8h1v1h-1zM12 10h1v1h-1z",
} as const;

export type MouthName = "grin" | "flat" | "wobbly";

export const MOUTHS: Record<MouthName, { mouth: string; teeth?: string }> = {
  grin: {
    mouth: "M4 8h1v1h-1zM6 8h1v1h-1zM9 8h1v1h-1zM11 8h1v1h-1z",
    teeth: "M5 8h1v1h-1zM7 8h2v1h-2zM10 8h1v1h-1z",
  },
  flat: { mouth: "M4 8h8v1h-8z" },
  wobbly: { mouth: "M5 8h6v1h-6z" },
};

export type MascotMood = "idle" | "working" | "needsYou" | "done" | "paused" | "stopped" | "failed";
export type MascotMotion = "breathe" | "bounce" | "hop" | "jump" | "shake" | "none";

export interface MoodArt {
  whites?: string;
  pupils: string;
  mouth: MouthName;
  wrench: boolean;
  motion: MascotMotion;
  muted: boolean;
}

const mood = (pupils: string, motion: MascotMotion, extra: Partial<MoodArt> = {}): MoodArt => ({
  pupils,
  mouth: "grin",
  wrench: false,
  motion,
  muted: false,
  ...extra,
});

export const MOODS: Record<MascotMood, MoodArt> = {
  idle: mood("M5 6h1v1h-1zM11 6h1v1h-1z", "breathe", {
    whites: "M4 5h2v1h-2zM10 5h2v1h-2zM4 6h1v1h-1zM10 6h1v1h-1z",
  }),
  working: mood("M5 6h1v1h-1zM11 6h1v1h-1z", "bounce", { whites: "M4 6h1v1h-1zM10 6h1v1h-1z", wrench: true }),
  needsYou: mood("M4 6h2v1h-2zM10 6h2v1h-2z", "hop", { whites: "M4 5h2v1h-2zM10 5h2v1h-2z" }),
  done: mood("M4 5h2v1h-2zM10 5h2v1h-2z", "jump"),
  paused: mood("M4 6h2v1h-2zM10 6h2v1h-2z", "breathe"),
  stopped: mood("M4 6h2v1h-2zM10 6h2v1h-2z", "none", { mouth: "flat", muted: true }),
  failed: mood("M4 5h1v1h-1zM5 6h1v1h-1zM11 5h1v1h-1zM10 6h1v1h-1z", "shake", { mouth: "wobbly" }),
};

export const MASCOT_VERBS = [
  "Tinkering",
  "Rummaging",
  "Fiddling",
  "Soldering",
  "Untangling",
  "Poking at it",
  "Pelkrowing",
] as const;

/** The verb at position n, wrapping round in both directions. */
export function mascotVerb(n: number): string {
  const count = MASCOT_VERBS.length;
  const i = Math.trunc(n);
  return MASCOT_VERBS[((i % count) + count) % count];
}
