/** The kit's tones; `neutral` is the plain look and has no modifier rule. */
export type Tone = "neutral" | "accent" | "success" | "warning" | "danger" | "info";
