// The two halves of the style sheet that the page loads keep the whole sheet's files and
// cascade order (styles/index.css); only the breakpoints, which must come last, are in both.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { importedFiles } from '../styles/sheet';

const HERE = dirname(fileURLToPath(import.meta.url));
const half = (name: string) =>
  [...readFileSync(join(HERE, name), 'utf8').matchAll(/@import\s+"\.\.\/styles\/([^"]+)";/g)].map((m) => m[1]);

describe('first-paint and screens sheets', () => {
  it('together hold every file of the whole sheet once, in its order, the breakpoints last in each', () => {
    const first = half('first-paint.css');
    const screens = half('screens.css');
    const whole = importedFiles();
    const shared = first.filter((f) => screens.includes(f));
    expect(shared).toEqual(['responsive.css']);
    const tail = (list: string[]) => list.slice(list.indexOf('responsive.css'));
    expect(tail(screens)).toEqual(['responsive.css']);
    expect(tail(first)).toEqual(['responsive.css', 'motion.css']);
    const inOrder = (list: string[]) => list.filter((f) => f !== 'responsive.css' && f !== 'motion.css');
    expect(inOrder(first)).toEqual(inOrder(whole).filter((f) => first.includes(f)));
    expect(inOrder(screens)).toEqual(inOrder(whole).filter((f) => screens.includes(f)));
    expect([...new Set([...first, ...screens])].sort()).toEqual([...whole].sort());
  });
});
