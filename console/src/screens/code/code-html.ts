// The HTML of each line of a file. Highlighting is not wired in yet: every line is shown
// as plain text, and no language is named.

export interface CodeHtml {
  language: string | null;
  /** One HTML fragment per line, or null to show the lines as plain text. */
  html: readonly string[] | null;
}

export function codeHtml(_lines: readonly string[], _path: string): CodeHtml {
  return { language: null, html: null };
}
