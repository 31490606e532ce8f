// The fixed scales of the token sheet, in the order they are written.

const SANS = ["Geist Sans", "Geist", "ui-sans-serif", "system-ui", "-apple-system", "Segoe UI", "Roboto", "sans-serif"];
const MONO = ["Geist Mono", "ui-monospace", "SF Mono", "Menlo", "Consolas", "Liberation Mono", "monospace"];

/** Family names with a space need quotes in a CSS value. */
function fontStack(families: string[]): string {
  return families.map((f) => (f.includes(" ") ? `"${f}"` : f)).join(", ");
}

export const FIXED_SCALES: ReadonlyArray<readonly [group: string, values: ReadonlyArray<readonly [string, string]>]> = [
  ["space", [["0", "0"], ["1", "2px"], ["2", "4px"], ["3", "8px"], ["4", "12px"], ["5", "16px"], ["6", "24px"], ["7", "32px"], ["8", "48px"]]],
  ["radius", [["sm", "6px"], ["md", "8px"], ["lg", "12px"], ["xl", "16px"], ["pill", "999px"]]],
  ["font", [["sans", fontStack(SANS)], ["mono", fontStack(MONO)]]],
  ["size", [["xs", "12px"], ["sm", "13px"], ["md", "14px"], ["lg", "15px"], ["xl", "18px"], ["xxl", "22px"]]],
  ["weight", [["normal", "400"], ["medium", "500"], ["bold", "600"]]],
  ["leading", [["tight", "1.3"], ["normal", "1.5"], ["relaxed", "1.6"]]],
  ["motion", [["fast", "80ms"], ["normal", "120ms"], ["easing", "cubic-bezier(0.2, 0, 0, 1)"]]],
];
