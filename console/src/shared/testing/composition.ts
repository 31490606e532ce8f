import type { Locator } from 'playwright-core';

/**
 * Whether the box took (prevented) an Enter that belongs to an input-method composition, as
 * Chromium sends it (isComposing) and as WebKit sends the committing one (key code 229, after the
 * composition ended). A box that sends on Enter must take neither.
 */
export function composingEnterTaken(box: Locator): Promise<{ isComposing: boolean; keyCode229: boolean }> {
  return box.evaluate((element) => {
    const press = (composing: boolean) => {
      const event = new KeyboardEvent('keydown', { key: 'Enter', code: 'Enter', bubbles: true, cancelable: true, isComposing: composing });
      if (!composing) Object.defineProperty(event, 'keyCode', { value: 229 });
      return !element.dispatchEvent(event);
    };
    return { isComposing: press(true), keyCode229: press(false) };
  });
}

export const NOT_TAKEN = { isComposing: false, keyCode229: false };
