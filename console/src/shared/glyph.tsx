import { Fragment, type ReactElement } from 'react';

// Symbols the bundled fonts do not carry, drawn in the text's colour so no machine shows a
// box for them. Other characters pass through as text.
const DRAWN: Readonly<Record<string, ReactElement>> = {
  '⏵': <path d="M2.5 1.5 L8.5 5 L2.5 8.5 Z" />,
  '⏸': (
    <>
      <rect x="2" y="1.5" width="2.2" height="7" />
      <rect x="5.8" y="1.5" width="2.2" height="7" />
    </>
  ),
};

/** A glyph string such as "⏵⏵", with the symbols the fonts lack drawn as SVG. */
export function Glyph({ text }: { text: string }) {
  return (
    <>
      {Array.from(text).map((char, at) =>
        DRAWN[char] !== undefined ? (
          <svg key={at} className="glyph" viewBox="0 0 10 10" width="0.8em" height="0.8em" fill="currentColor" aria-hidden="true" focusable="false">
            {DRAWN[char]}
          </svg>
        ) : (
          <Fragment key={at}>{char}</Fragment>
        ),
      )}
    </>
  );
}
