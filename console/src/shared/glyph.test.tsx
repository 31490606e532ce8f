import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { Glyph } from './glyph';
import { ModeChip } from './mode-chip';
import { Row } from '../screens/conversation/blocks/row';

// The fonts in the bundle carry none of these symbols: they are drawn, never left as text.
describe('symbols the fonts lack', () => {
  it.each([
    ['the autonomous mode chip', <ModeChip mode="autonomous" />, 2],
    ['the plan mode chip', <ModeChip mode="plan" />, 1],
    ['a paused row of the transcript', <Row glyph="⏸">paused</Row>, 1],
    ['a glyph string with a plain character', <Glyph text="●⏵" />, 1],
  ])('%s', (_name, node, drawn) => {
    const html = renderToStaticMarkup(node);
    expect(html).not.toMatch(/[⏵⏸⎿]/);
    expect(html.match(/<svg/g)?.length ?? 0).toBe(drawn);
  });
});
