// The diff layout the user chose, kept in local storage.
export type DiffLayout = 'unified' | 'split';

/** The storage key of the layout. */
export const DIFF_LAYOUT_KEY = 'pelkrow.diffLayout';

/** Files with more changed lines than this start collapsed. */
export const COLLAPSE_THRESHOLD = 600;

// Even reaching local storage can throw (a page denied storage), so it is read inside the guard.
const pageStorage = (): Storage | undefined => globalThis.localStorage;

/** The stored layout: "split" means split; anything else, nothing stored or a storage error means unified. */
export function readDiffLayout(storage?: Pick<Storage, 'getItem'> | null): DiffLayout {
  try {
    const from = storage === undefined ? pageStorage() : storage;
    return from?.getItem(DIFF_LAYOUT_KEY) === 'split' ? 'split' : 'unified';
  } catch {
    return 'unified';
  }
}

/** Stores the layout; false when storage refused it (the caller keeps the choice for this view). */
export function writeDiffLayout(layout: DiffLayout, storage?: Pick<Storage, 'setItem'> | null): boolean {
  try {
    const to = storage === undefined ? pageStorage() : storage;
    if (to === null || to === undefined) return false;
    to.setItem(DIFF_LAYOUT_KEY, layout);
    return true;
  } catch {
    return false;
  }
}
