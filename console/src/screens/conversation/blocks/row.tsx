// The pieces every timeline row is made of, and a boundary that keeps one bad row from taking
// the whole transcript down.
import { Component, type ReactNode } from 'react';
import type { Tone } from '../../../look';
import { Glyph } from '../../../shared/glyph';

export function Row({
  glyph = '●',
  tone = 'neutral',
  className,
  label,
  children,
}: {
  glyph?: string;
  tone?: Tone;
  className?: string;
  label?: string;
  children: ReactNode;
}) {
  return (
    <div className={`tl${tone === 'neutral' ? '' : ` tl--${tone}`}${className ? ` ${className}` : ''}`} aria-label={label}>
      <span className="tl__glyph" aria-hidden="true">
        <Glyph text={glyph} />
      </span>
      <div className="tl__body">{children}</div>
    </div>
  );
}

export function Result({ children }: { children: ReactNode }) {
  return <div className="tl__result">{children}</div>;
}

export class RowBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  override state = { failed: false };

  static getDerivedStateFromError(): { failed: boolean } {
    return { failed: true };
  }

  override componentDidCatch(error: unknown) {
    console.error('A transcript entry could not be shown', error);
  }

  override render() {
    if (!this.state.failed) return this.props.children;
    return (
      <Row glyph="·">
        <span className="muted">This entry could not be shown.</span>
      </Row>
    );
  }
}

/** A preview cut to 4,000 characters (never through a surrogate pair), "(empty)" when empty. */
export function cutPreview(text: string): string {
  if (text === '') return '(empty)';
  const chars = Array.from(text);
  if (chars.length <= 4000) return text;
  return `${chars.slice(0, 4000).join('')}\n…`;
}
