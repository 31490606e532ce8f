// Direction controls in outside names and lines of code ("Trojan Source"): shown as marked
// escapes so a file name or a line reads as what it is, never reordered by a hidden control.
import { clipName } from './bounded-text';

/** Embeddings, overrides, isolates and the marks (U+202A–U+202E, U+2066–U+2069, U+200E, U+200F, U+061C). */
const BIDI_CONTROLS = /[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/g;

/** The visible stand-in of one control: ⟨U+202E⟩. */
export function bidiEscape(control: string): string {
  return `⟨U+${control.codePointAt(0)!.toString(16).toUpperCase().padStart(4, '0')}⟩`;
}

export function hasBidiControls(text: string): boolean {
  BIDI_CONTROLS.lastIndex = 0;
  return BIDI_CONTROLS.test(text);
}

/** The text with every control replaced by its escape (for titles, labels and plain text). */
export function showBidiControls(text: string): string {
  return text.replace(BIDI_CONTROLS, bidiEscape);
}

/** The text without its controls: for a name the system uses (a downloaded file's name). */
export function withoutBidiControls(text: string): string {
  return text.replace(BIDI_CONTROLS, '');
}

/**
 * An outside name as a tooltip, an accessible name or any other attribute: cut to a name's
 * length, its controls shown. Whole labels may go through it (`Open ${title}`).
 */
export function outsideName(text: string): string {
  return showBidiControls(clipName(text));
}

/** The text cut at its controls: plain runs and controls, in order. */
export function bidiRuns(text: string): { text: string; control: boolean }[] {
  const runs: { text: string; control: boolean }[] = [];
  let at = 0;
  for (const match of text.matchAll(BIDI_CONTROLS)) {
    if (match.index > at) runs.push({ text: text.slice(at, match.index), control: false });
    runs.push({ text: match[0], control: true });
    at = match.index + match[0].length;
  }
  if (at < text.length) runs.push({ text: text.slice(at), control: false });
  return runs;
}

/**
 * Escaped HTML (text and markup of fixed class names only, as the highlighter gives) with every
 * control replaced by a marked escape. The controls are text characters, never part of a tag.
 */
export function markBidiControlsHtml(html: string): string {
  return html.replace(BIDI_CONTROLS, (control) => `<span class="bidi-mark" title="Direction control">${bidiEscape(control)}</span>`);
}
