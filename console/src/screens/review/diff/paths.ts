// Paths in git's diff headers: C-style quoted names and the two paths of a "diff --git" line.

const SIMPLE_ESCAPES: Readonly<Record<string, number>> = {
  '\\': 0x5c,
  '"': 0x22,
  t: 0x09,
  n: 0x0a,
  r: 0x0d,
  a: 0x07,
  b: 0x08,
  f: 0x0c,
  v: 0x0b,
};

const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8');

/**
 * Decodes the inside of a git-quoted name, left to right: the C escapes, and \NNN octal bytes that
 * together spell UTF-8. An unknown escape is kept as it stands.
 */
export function decodeQuoted(inner: string): string {
  const bytes: number[] = [];
  const pushText = (text: string) => {
    for (const byte of encoder.encode(text)) bytes.push(byte);
  };
  let i = 0;
  while (i < inner.length) {
    const slash = inner.indexOf('\\', i);
    if (slash < 0) {
      pushText(inner.slice(i));
      break;
    }
    pushText(inner.slice(i, slash));
    const next = inner[slash + 1];
    const octal = /^[0-3][0-7]{2}/.exec(inner.slice(slash + 1, slash + 4));
    if (octal !== null) {
      bytes.push(parseInt(octal[0], 8));
      i = slash + 4;
    } else if (next !== undefined && Object.hasOwn(SIMPLE_ESCAPES, next)) {
      bytes.push(SIMPLE_ESCAPES[next]!);
      i = slash + 2;
    } else {
      pushText('\\');
      i = slash + 1;
    }
  }
  return decoder.decode(new Uint8Array(bytes));
}

const isQuoted = (text: string) => text.length >= 2 && text.startsWith('"') && text.endsWith('"');

/** A name as git wrote it, quoted or not, without its quotes. */
export function unquoteName(text: string): string {
  return isQuoted(text) ? decodeQuoted(text.slice(1, -1)) : text;
}

/**
 * A path of a "---" or "+++" line: cut at the first tab, trimmed, unquoted, "/dev/null" as null,
 * and the side's prefix ("a/" or "b/") removed.
 */
export function headerPath(text: string, prefix: 'a/' | 'b/'): string | null {
  const tab = text.indexOf('\t');
  const name = unquoteName((tab < 0 ? text : text.slice(0, tab)).trim());
  if (name === '/dev/null') return null;
  return name.startsWith(prefix) ? name.slice(prefix.length) : name;
}

/** The end of a quoted name starting at `start` (the index after its closing quote), or -1. */
function quotedEnd(text: string, start: number): number {
  for (let i = start + 1; i < text.length; i++) {
    if (text[i] === '\\') i++;
    else if (text[i] === '"') return i + 1;
  }
  return -1;
}

const dropPrefix = (name: string, prefix: string) => (name.startsWith(prefix) ? name.slice(prefix.length) : name);

/** The old and new paths of a "diff --git" line (the text after "diff --git "); null when unknown. */
export function gitHeaderPaths(text: string): { oldPath: string | null; newPath: string | null } {
  const both = (oldName: string, newName: string) => ({
    oldPath: dropPrefix(unquoteName(oldName), 'a/'),
    newPath: dropPrefix(unquoteName(newName), 'b/'),
  });
  if (text.startsWith('"')) {
    const end = quotedEnd(text, 0);
    if (end > 0 && text[end] === ' ') return both(text.slice(0, end), text.slice(end + 1));
    return { oldPath: null, newPath: null };
  }
  if (text.endsWith('"')) {
    const start = text.lastIndexOf(' "');
    if (start > 0) return both(text.slice(0, start), text.slice(start + 1));
  }
  // Old and new paths of the same length (the usual case): split in the middle, so spaces survive.
  if ((text.length - 1) % 2 === 0 && text.startsWith('a/')) {
    const middle = (text.length - 1) / 2;
    if (text[middle] === ' ' && text.startsWith('b/', middle + 1)) return both(text.slice(0, middle), text.slice(middle + 1));
  }
  const split = text.indexOf(' b/');
  if (split < 0) return { oldPath: null, newPath: null };
  return both(text.slice(0, split), text.slice(split + 1));
}
