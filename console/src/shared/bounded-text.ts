// Outside text of any length (model output, check output, logs, mail) is first shown by its
// head only; the rest comes in pieces of bounded size, so no single layout or paint holds the
// page for long.

/** The head: at most this many characters... */
export const HEAD_CHARS = 4000;
/** ...and at most this many lines. */
export const HEAD_LINES = 200;
/** A name from outside (a title, a path, a person) is cut after this many characters: it is one line. */
export const NAME_CHARS = 500;
/** Characters of one later piece. */
export const PIECE_CHARS = 16_000;
/** How far back a cut looks for a line end, so pieces end with their lines where they can. */
const LINE_END_REACH = 2000;

/** A cut at or before `at` that splits no surrogate pair and, when one is near, falls after a line end. */
function cutAt(text: string, from: number, at: number): number {
  if (at >= text.length) return text.length;
  const lineEnd = text.lastIndexOf('\n', at - 1);
  if (lineEnd >= from && lineEnd >= at - LINE_END_REACH) return lineEnd + 1;
  const code = text.charCodeAt(at - 1);
  return code >= 0xd800 && code <= 0xdbff ? at - 1 : at;
}

/** Where the head ends: HEAD_CHARS or HEAD_LINES, whichever comes first (the whole text when short). */
export function headEnd(text: string): number {
  if (text.length <= HEAD_CHARS && !text.includes('\n')) return text.length;
  let end = Math.min(text.length, HEAD_CHARS);
  let lines = 0;
  for (let i = text.indexOf('\n'); i !== -1 && i < end; i = text.indexOf('\n', i + 1)) {
    if (++lines === HEAD_LINES) {
      end = i + 1;
      break;
    }
  }
  return end === text.length ? end : cutAt(text, 0, end);
}

/** The ends of the pieces after the head, each at most PIECE_CHARS long. */
export function pieceEnds(text: string, from: number): number[] {
  const ends: number[] = [];
  for (let at = from; at < text.length; ) {
    const end = cutAt(text, at, at + PIECE_CHARS);
    at = end > at ? end : at + PIECE_CHARS;
    ends.push(at);
  }
  return ends;
}

/** UTF-8 bytes of a text, without making them. */
export function utf8Size(text: string): number {
  let size = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 0x80) size += 1;
    else if (code < 0x800) size += 2;
    else if (code >= 0xd800 && code <= 0xdbff && i + 1 < text.length) {
      size += 4;
      i++;
    } else size += 3;
  }
  return size;
}

/** "Show all (N KB)": the whole text's size, in KB rounded up. */
export function showAllLabel(text: string): string {
  return `Show all (${Math.ceil(utf8Size(text) / 1024).toLocaleString()} KB)`;
}

/** A name cut to NAME_CHARS, with an ellipsis where it was cut (never inside a surrogate pair). */
export function clipName(text: string): string {
  if (text.length <= NAME_CHARS) return text;
  const code = text.charCodeAt(NAME_CHARS - 1);
  return `${text.slice(0, code >= 0xd800 && code <= 0xdbff ? NAME_CHARS - 1 : NAME_CHARS)}…`;
}
