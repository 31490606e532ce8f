import { renderToStaticMarkup } from 'react-dom/server';
import { it } from 'vitest';
import { DiffView, highlightHunk, languageForPath, parseUnifiedDiff } from '../src/screens/review/diff';
import { bigDiff } from './diff/big-diff';

// A 10,000-line diff over 25 files: parsing, highlighting every hunk, and the view's first
// frame as markup, each the median of 5 fresh runs. Goal: under 200 ms for parse, highlight
// and first render together (diff-render.bench.ts measures the render in Chromium).

const RUNS = 5;
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const ms = (value: number) => `${value.toFixed(1)} ms`;

it('a 10,000-line multi-file diff', () => {
  const text = bigDiff();
  const parse: number[] = [];
  const highlight: number[] = [];
  const render: number[] = [];
  let files = parseUnifiedDiff(text);
  for (let run = 0; run < RUNS + 1; run++) {
    let began = performance.now();
    files = parseUnifiedDiff(text);
    const parsed = performance.now() - began;
    began = performance.now();
    for (const file of files) for (const hunk of file.hunks) highlightHunk(hunk, languageForPath(file.path));
    const highlighted = performance.now() - began;
    // A text of its own each run, so the view parses and highlights afresh.
    began = performance.now();
    renderToStaticMarkup(<DiffView text={`${text}${'\n'.repeat(run + 1)}`} />);
    const rendered = performance.now() - began;
    if (run === 0) continue; // warm-up
    parse.push(parsed);
    highlight.push(highlighted);
    render.push(rendered);
  }
  const lines = files.reduce((sum, file) => sum + file.hunks.reduce((n, hunk) => n + hunk.lines.length, 0), 0);
  console.log(
    [
      `diff: ${files.length} files, ${lines} lines, ${(text.length / 1024).toFixed(0)} KiB`,
      `parse:                              ${ms(median(parse))}`,
      `highlight every hunk:               ${ms(median(highlight))}`,
      `parse + highlight:                  ${ms(median(parse) + median(highlight))}   (goal under 200 ms with the first render)`,
      `the view's first frame as markup (parse, highlight, React render): ${ms(median(render))}`,
    ].join('\n'),
  );
});
