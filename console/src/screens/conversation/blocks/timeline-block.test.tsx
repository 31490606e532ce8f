import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { Task } from '../../../records';
import { AT, taskFixture } from '../../../records/test-fixtures/tasks';
import type { TimelineBlock } from '../model';
import { diffCounts } from '../diff-counts';
import { cutPreview } from './row';
import { sameBlock, TimelineRow } from './timeline-block';

const task = Task.parse(taskFixture);
const render = (block: unknown) =>
  renderToStaticMarkup(<TimelineRow block={block as TimelineBlock} running={false} task={task} />);

describe('timeline rows', () => {
  it('shows a block of a kind it does not know as a plain note', () => {
    const html = render({ kind: 'hologram', key: 'x', at: AT });
    expect(html).toContain('hologram');
    expect(html).toContain('class="tl"');
  });

  it('renders agent text as text', () => {
    const html = render({ kind: 'assistant', key: 's1:1', at: AT, stepId: 's1', text: '<img src=x onerror=alert(1)></span><script>' });
    expect(html).not.toContain('<img');
    expect(html).not.toContain('<script>');
    expect(html).toContain('&lt;img src=x onerror=alert(1)&gt;');
  });

  it('treats a rebuilt block holding the same records as the same', () => {
    const message = { type: 'assistant', turn: 1, text: 'hi' };
    const a = { kind: 'step', key: 'step:s1', at: AT, step: { id: 's1', state: 'running' }, maxTurns: 8, live: { inputTokens: 1, outputTokens: 2 }, message };
    expect(sameBlock(a as never, { ...a, live: { inputTokens: 1, outputTokens: 2 } } as never)).toBe(true);
    expect(sameBlock(a as never, { ...a, live: { inputTokens: 1, outputTokens: 3 } } as never)).toBe(false);
    expect(sameBlock(a as never, { ...a, step: { id: 's1', state: 'succeeded' } } as never)).toBe(false);
    expect(sameBlock(a as never, { ...a, message: { ...message, text: 'hi!' } } as never)).toBe(false);
  });
});

describe('cutPreview', () => {
  it.each([
    ['', '(empty)'],
    ['short', 'short'],
    ['x'.repeat(4000), 'x'.repeat(4000)],
    ['x'.repeat(5000), `${'x'.repeat(4000)}\n…`],
    // Cut by code points: a surrogate pair at the edge stays whole.
    [`${'x'.repeat(3999)}😀tail`, `${'x'.repeat(3999)}😀\n…`],
  ])('%#', (text, shown) => {
    expect(cutPreview(text)).toBe(shown);
  });
});

describe('diffCounts', () => {
  it.each([
    ['', { files: 0, additions: 0, deletions: 0 }],
    ['This is a plan, not a diff.\n{"goal": 1}', { files: 0, additions: 0, deletions: 0 }],
    ['--- a/x\r\n+++ b/x\r\n@@ -1 +1,2 @@\r\n a\r\n+b\r\n', { files: 1, additions: 1, deletions: 0 }],
  ])('%j', (text, counts) => {
    expect(diffCounts(text)).toEqual(counts);
  });
});
