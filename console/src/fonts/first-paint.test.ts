import { afterEach, describe, expect, it, vi } from 'vitest';
import { firstPaintFonts, type FontLoader } from './first-paint';

afterEach(() => {
  vi.useRealTimers();
});

/** Settles after the microtasks queued so far, or reports that it has not. */
async function settledNow(promise: Promise<void>): Promise<boolean> {
  let done = false;
  void promise.then(() => {
    done = true;
  });
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
  return done;
}

describe('firstPaintFonts', () => {
  it('asks for the Latin faces of both families at every first-paint weight', async () => {
    const asked: string[] = [];
    await firstPaintFonts({ load: async (font) => void asked.push(font) }, 1000);
    expect(asked).toEqual([
      '400 1em "Geist Sans"',
      '500 1em "Geist Sans"',
      '600 1em "Geist Sans"',
      '400 1em "Geist Mono"',
      '500 1em "Geist Mono"',
      '600 1em "Geist Mono"',
    ]);
  });

  const never = new Promise<never>(() => {});
  it.each<[string, (font: string) => Promise<unknown>, boolean]>([
    ['every face loads', async () => [], true],
    ['a face fails to load', async (font) => (font.startsWith('500') ? Promise.reject(new Error('bad font')) : []), true],
    [
      'the loader throws',
      (font) => {
        if (font.includes('Mono')) throw new SyntaxError('bad shorthand');
        return Promise.resolve([]);
      },
      true,
    ],
    ['a face never arrives', (font) => (font.startsWith('600') ? never : Promise.resolve([])), false],
  ])('%s: resolves without the wait only when every face has settled', async (_name, load, early) => {
    vi.useFakeTimers();
    const ready = firstPaintFonts({ load } satisfies FontLoader, 300);
    expect(await settledNow(ready)).toBe(early);
    await vi.advanceTimersByTimeAsync(300);
    expect(await settledNow(ready)).toBe(true);
  });

  it('resolves at once without a font loader', async () => {
    vi.useFakeTimers();
    expect(await settledNow(firstPaintFonts(undefined, 300))).toBe(true);
  });
});
